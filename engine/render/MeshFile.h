#pragma once
// The mesh file of content/meshes/<name>.json, loaded through Resources::load<Mesh>("<name>").
//
//   {"format": "sideslip-mesh", "version": 1,
//    "vertices":  [x, y, z,  x, y, z, ...],        required; 3 numbers per vertex (metres, local space)
//    "normals":   [x, y, z, ...],                  optional; 3 per vertex (computed when missing)
//    "uv":        [u, v, ...],                     optional; 2 per vertex
//    "uv2":       [u, v, ...],                     optional; 2 per vertex
//    "colors":    [r, g, b, a, ...],               optional; 4 per vertex, 0..1
//    "subMeshes": [[i0, i1, i2, ...], ...],        index lists, 3 per triangle, clockwise seen from
//                                                  the front; "triangles": [...] is short for one
//    "boneWeights": [b0, b1, b2, b3, w0, w1, w2, w3, ...],   optional; 8 per vertex
//    "bindposes": [[16 numbers, column-major], ...]          optional; one matrix per bone
//   }
//
// Flat number lists keep generated files small and quick to parse. "format" and "version" are
// optional; a higher version than this reader knows is refused. Every problem (wrong counts, an index
// out of range, a non-number) is reported with the file name and the mesh is not loaded.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class MeshFile {
public:
    static constexpr int kVersion = 1;

    static std::shared_ptr<Mesh> read(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Mesh> fromJson(const nlohmann::json& doc, std::string* error = nullptr);
    static nlohmann::json toJson(const Mesh& mesh);
    static bool write(const Mesh& mesh, const std::string& path, std::string* error = nullptr);
};

} // namespace engine

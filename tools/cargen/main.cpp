// cargen: makes the player cars' generated content.
//
//   cargen content <dir>     body meshes "carbody<N>", the wheel and steering-wheel meshes and the
//                            factory liveries "scar<N>" (1024 x 1024 RGB) under <dir>/meshes and
//                            <dir>/textures; the build runs this into its generated content folder
//   cargen templates <dir>   the car templates "car<N>" into <dir> (content/templates is written
//                            with it and kept in the repository, so templates can be read and diffed)

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/image/PngCodec.h"
#include "engine/render/MeshFile.h"
#include "tools/cargen/CarBodyMesh.h"
#include "tools/cargen/CarCatalog.h"
#include "tools/cargen/CarTemplate.h"
#include "tools/cargen/LiveryPainter.h"
#include "tools/cargen/PartMeshes.h"

namespace fs = std::filesystem;

namespace {

bool writeMesh(const engine::Mesh& mesh, const fs::path& dir) {
    std::string error;
    if (!engine::MeshFile::write(mesh, (dir / (mesh.name + ".json")).string(), &error)) {
        std::cerr << "cargen: " << mesh.name << ": " << error << "\n";
        return false;
    }
    return true;
}

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "cargen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

int content(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir / "meshes", ec);
    fs::create_directories(dir / "textures", ec);
    bool ok = writeMesh(*cargen::PartMeshes::wheel(), dir / "meshes") &&
              writeMesh(*cargen::PartMeshes::steeringWheel(), dir / "meshes");
    for (const auto& spec : cargen::CarCatalog::all()) {
        const cargen::CarBodyShape shape(spec);
        ok = ok && writeMesh(*cargen::CarBodyMesh::build(shape), dir / "meshes");
        std::string error;
        auto png = engine::PngCodec::encode(cargen::LiveryPainter::paint(shape), &error);
        if (!png) {
            std::cerr << "cargen: scar" << spec.index << ": " << error << "\n";
            return 1;
        }
        ok = ok && writeBytes(dir / "textures" / ("scar" + std::to_string(spec.index) + ".png"), *png);
    }
    return ok ? 0 : 1;
}

int templates(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& spec : cargen::CarCatalog::all()) {
        const cargen::CarBodyShape shape(spec);
        const fs::path path = dir / ("car" + std::to_string(spec.index) + ".json");
        std::ofstream out(path);
        // One object a line, like the other content files.
        const auto doc = cargen::CarTemplate::build(shape);
        out << "{\n  \"objects\": [\n";
        const auto& objects = doc["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            out << "    " << objects[i].dump() << (i + 1 < objects.size() ? ",\n" : "\n");
        out << "  ]\n}\n";
        if (!out) {
            std::cerr << "cargen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cargen content|templates <dir>\n";
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "content") return content(argv[2]);
    if (mode == "templates") return templates(argv[2]);
    std::cerr << "cargen: unknown mode \"" << mode << "\"\n";
    return 2;
}

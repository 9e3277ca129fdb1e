/*
 * Converts meshes to and from JSON documents and files. Reading goes from read(), which parses the
 * file, to fromJson(), which unpacks flat number lists into a new Mesh, validates it and fills in
 * missing normals. Writing goes from write() to toJson(), which flattens the lists again. Both
 * directions must agree on the key names, the numbers per entry and their order. Failures come
 * back as null or false, with the reason in the optional error string.
 */
#include "engine/render/MeshFile.h"

#include <fstream>

namespace engine {
namespace {

using nlohmann::json;

// Reads an optional list whose length must be a multiple of stride; with stride 3, 7 numbers are
// refused. A missing key succeeds with an empty list, so callers treat absent and empty alike, and
// a key that is required has to be checked separately.
bool readFlat(const json& doc, const char* key, size_t stride, std::vector<float>& out, std::string& err) {
    out.clear();
    if (!doc.contains(key)) return true;
    const json& a = doc[key];
    if (!a.is_array()) {
        err = std::string("\"") + key + "\" must be a list of numbers";
        return false;
    }
    if (a.size() % stride != 0) {
        err = std::string("\"") + key + "\" has " + std::to_string(a.size()) +
              " numbers, not a multiple of " + std::to_string(stride);
        return false;
    }
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_number()) {
            err = std::string("\"") + key + "\" entry " + std::to_string(i) + " is not a number";
            return false;
        }
        out.push_back(a[i].get<float>());
    }
    return true;
}

// The text in what names the list in messages. Only JSON integers pass: 2 is accepted, 2.0 is not.
// Range is not checked here, since that needs the vertex count; validate() does it later.
bool readIndices(const json& a, const std::string& what, std::vector<int>& out, std::string& err) {
    if (!a.is_array()) {
        err = what + " must be a list of vertex indices";
        return false;
    }
    out.clear();
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_number_integer()) {
            err = what + " entry " + std::to_string(i) + " is not an integer";
            return false;
        }
        out.push_back(a[i].get<int>());
    }
    return true;
}

// Calls get(i, k) for each component of entry 0, then entry 1 and so on, so two UVs come out as
// u0, v0, u1, v1. This is the layout readFlat's callers unpack.
template <class F> json flat(size_t n, int stride, F&& get) {
    json a = json::array();
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < stride; ++k)
            a.push_back(get(i, k));
    return a;
}

} // namespace

std::shared_ptr<Mesh> MeshFile::fromJson(const json& doc, std::string* error) {
    std::string err;
    // Lets each check report and leave in one statement; the half-built mesh is released on
    // return.
    auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
        if (error) *error = why;
        return nullptr;
    };
    if (!doc.is_object()) return fail("a mesh file must hold a JSON object");
    // The type test comes first because get<int>() throws on a value such as a string. A missing
    // version is accepted, and so are numbers below kVersion.
    if (doc.contains("version") &&
        (!doc["version"].is_number_integer() || doc["version"].get<int>() > kVersion))
        return fail("mesh file version " + doc["version"].dump() + " is newer than this reader (" +
                    std::to_string(kVersion) + ")");
    if (!doc.contains("vertices")) return fail("\"vertices\" is missing");

    std::vector<float> pos, nrm, uv, uv2, col, bw;
    // The chain stops at the first bad list, so err describes that one. The strides are the
    // numbers per vertex; the 8 for bone weights are four indices followed by four weights.
    if (!readFlat(doc, "vertices", 3, pos, err) || !readFlat(doc, "normals", 3, nrm, err) ||
        !readFlat(doc, "uv", 2, uv, err) || !readFlat(doc, "uv2", 2, uv2, err) ||
        !readFlat(doc, "colors", 4, col, err) || !readFlat(doc, "boneWeights", 8, bw, err))
        return fail(err);

    const size_t n = pos.size() / 3;
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
    mesh->setVertices(std::move(v));
    // Attributes without data are left unset, which validate() accepts as absent and the normals
    // step at the end looks for.
    if (!nrm.empty()) {
        std::vector<Vector3> a(nrm.size() / 3);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
        mesh->setNormals(std::move(a));
    }
    auto uvList = [](const std::vector<float>& f) {
        std::vector<Vector2> a(f.size() / 2);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = {f[i * 2], f[i * 2 + 1]};
        return a;
    };
    if (!uv.empty()) mesh->setUv(uvList(uv));
    if (!uv2.empty()) mesh->setUv2(uvList(uv2));
    if (!col.empty()) {
        std::vector<Color> a(col.size() / 4);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = {col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]};
        mesh->setColors(std::move(a));
    }
    if (!bw.empty()) {
        std::vector<BoneWeight> a(bw.size() / 8);
        for (size_t i = 0; i < a.size(); ++i) {
            const float* f = &bw[i * 8];
            // Bone indices share a float list with the weights, so they are cast back to int,
            // dropping any fraction.
            a[i] = {static_cast<int>(f[0]),
                    static_cast<int>(f[1]),
                    static_cast<int>(f[2]),
                    static_cast<int>(f[3]),
                    f[4],
                    f[5],
                    f[6],
                    f[7]};
        }
        mesh->setBoneWeights(std::move(a));
    }

    // Both keys fill the same index lists, so having both would leave it unclear which one counts.
    if (doc.contains("subMeshes") && doc.contains("triangles"))
        return fail("give either \"subMeshes\" or \"triangles\", not both");
    if (doc.contains("triangles")) {
        std::vector<int> idx;
        if (!readIndices(doc["triangles"], "\"triangles\"", idx, err)) return fail(err);
        mesh->setTriangles(std::move(idx), 0);
    } else if (doc.contains("subMeshes")) {
        const json& subs = doc["subMeshes"];
        if (!subs.is_array()) return fail("\"subMeshes\" must be a list of index lists");
        // Sizes the list once up front instead of letting setTriangles grow it on each pass.
        mesh->setSubMeshCount(static_cast<int>(subs.size()));
        for (size_t s = 0; s < subs.size(); ++s) {
            std::vector<int> idx;
            if (!readIndices(subs[s], "sub-mesh " + std::to_string(s), idx, err)) return fail(err);
            mesh->setTriangles(std::move(idx), static_cast<int>(s));
        }
    }

    if (doc.contains("bindposes")) {
        const json& bp = doc["bindposes"];
        if (!bp.is_array()) return fail("\"bindposes\" must be a list of 16-number matrices");
        std::vector<Matrix4x4> mats(bp.size());
        for (size_t b = 0; b < bp.size(); ++b) {
            if (!bp[b].is_array() || bp[b].size() != 16)
                return fail("bind pose " + std::to_string(b) + " needs 16 numbers");
            for (int k = 0; k < 16; ++k) {
                if (!bp[b][k].is_number())
                    return fail("bind pose " + std::to_string(b) + " holds a non-number");
                // Entry k goes to m[k / 4][k % 4], so entry 6 lands in m[1][2]. toJson reads with
                // the same formula; change both together.
                mats[b].m[k / 4][k % 4] = bp[b][k].get<float>();
            }
        }
        mesh->setBindposes(std::move(mats));
    }

    // Runs after all lists are set, because counts and indices can only be judged against the
    // final vertices.
    std::string bad = mesh->validate();
    if (!bad.empty()) return fail(bad);
    // Normals are computed only once the indices are known to be in range, and only when there are
    // sub-meshes to compute them from.
    if (mesh->normals().empty() && mesh->subMeshCount() > 0) mesh->recalculateNormals();
    return mesh;
}

std::shared_ptr<Mesh> MeshFile::read(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be opened";
        return nullptr;
    }
    // The last argument turns exceptions off: bad JSON gives a discarded value, tested next,
    // instead of a throw.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = path + ": not valid JSON";
        return nullptr;
    }
    // A local string collects the reason so that the path can be put in front of it, even when the
    // caller passed no error pointer.
    std::string err;
    auto mesh = fromJson(doc, &err);
    if (!mesh && error) *error = path + ": " + err;
    return mesh;
}

// Optional attributes are left out when empty, while "vertices" is written even for an empty mesh
// because fromJson refuses a document without it. Indices go out as "subMeshes", so a mesh read
// from the short "triangles" form is saved as a list holding one list.
json MeshFile::toJson(const Mesh& m) {
    json doc = json::object();
    doc["format"] = "sideslip-mesh";
    doc["version"] = kVersion;
    doc["vertices"] = flat(m.vertices().size(), 3, [&](size_t i, int k) { return m.vertices()[i][k]; });
    if (!m.normals().empty())
        doc["normals"] = flat(m.normals().size(), 3, [&](size_t i, int k) { return m.normals()[i][k]; });
    if (!m.uv().empty())
        doc["uv"] = flat(m.uv().size(), 2, [&](size_t i, int k) { return k ? m.uv()[i].y : m.uv()[i].x; });
    if (!m.uv2().empty())
        doc["uv2"] =
            flat(m.uv2().size(), 2, [&](size_t i, int k) { return k ? m.uv2()[i].y : m.uv2()[i].x; });
    if (!m.colors().empty())
        doc["colors"] = flat(m.colors().size(), 4, [&](size_t i, int k) {
            const Color& c = m.colors()[i];
            return k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a;
        });
    json subs = json::array();
    for (int s = 0; s < m.subMeshCount(); ++s)
        subs.push_back(m.triangles(s));
    doc["subMeshes"] = subs;
    if (!m.boneWeights().empty())
        doc["boneWeights"] = flat(m.boneWeights().size(), 8, [&](size_t i, int k) -> float {
            const BoneWeight& w = m.boneWeights()[i];
            // The order must match the one fromJson unpacks: indices in slots 0 to 3, weights in 4
            // to 7.
            const float v[8] = {
                float(w.boneIndex0), float(w.boneIndex1), float(w.boneIndex2), float(w.boneIndex3),
                w.weight0,           w.weight1,           w.weight2,           w.weight3};
            return v[k];
        });
    if (!m.bindposes().empty()) {
        json bp = json::array();
        for (auto& mat : m.bindposes()) {
            json a = json::array();
            for (int k = 0; k < 16; ++k)
                a.push_back(mat.m[k / 4][k % 4]);
            bp.push_back(a);
        }
        doc["bindposes"] = bp;
    }
    return doc;
}

bool MeshFile::write(const Mesh& mesh, const std::string& path, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = path + ": cannot be written";
        return false;
    }
    out << toJson(mesh).dump();
    // Closing flushes buffered data, so a late failure such as a full disk shows in the stream
    // state only after this call.
    out.close();
    if (!out) {
        if (error) *error = path + ": write failed";
        return false;
    }
    return true;
}

} // namespace engine

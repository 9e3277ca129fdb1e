/*
 * Checks that meshes survive being written to JSON and read back, and that malformed files are
 * refused with a useful reason. Most cases parse short JSON texts directly; the round trip and the
 * loading by name go through a temporary folder. Failures come back as a null mesh with a message
 * in the error string, or in the log when the resource system does the loading.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshFile.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderModule.h"
#include "tests/engine/render/TempFolder.h"

namespace engine {
namespace {

using nlohmann::json;

TEST(MeshFile, AWrittenMeshReadsBackTheSame) {
    auto cube = PrimitiveMesh::cube();
    // The plain cube is given colours, a second uv set and a second submesh so that the optional
    // parts of the format are written too. Colours need one entry per vertex.
    cube->setColors(std::vector<Color>(cube->vertices().size(), Color(0.5f, 0.25f, 1, 1)));
    cube->setUv2(cube->uv());
    cube->setTriangles({0, 1, 2}, 1);
    TempFolder dir;
    const std::string path = dir.file("cube.json");
    ASSERT_TRUE(MeshFile::write(*cube, path));
    std::string err;
    auto back = MeshFile::read(path, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->vertices(), cube->vertices());
    EXPECT_EQ(back->normals(), cube->normals());
    EXPECT_EQ(back->uv(), cube->uv());
    EXPECT_EQ(back->uv2(), cube->uv2());
    EXPECT_EQ(back->colors(), cube->colors());
    // The extra triangle went into submesh 1, so the index lists must come back separate and in
    // order, not joined.
    ASSERT_EQ(back->subMeshCount(), 2);
    EXPECT_EQ(back->triangles(0), cube->triangles(0));
    EXPECT_EQ(back->triangles(1), (std::vector<int>{0, 1, 2}));
    // The half size of a unit cube; the reader must leave the mesh with valid bounds.
    EXPECT_EQ(back->bounds().extents, Vector3(0.5f, 0.5f, 0.5f));
}

TEST(MeshFile, MissingNormalsAreComputedFacingTheClockwiseSide) {
    // One triangle, clockwise seen from -z: its normal must face -z.
    auto m = MeshFile::fromJson(json::parse(R"({"vertices": [0,0,0, 0,1,0, 1,0,0], "triangles": [0,1,2]})"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->normals().size(), 3u);
    // The edges from the first vertex are (0, 1, 0) and (1, 0, 0), and their cross product in that
    // order is (0, 0, -1). Swapping two indices would turn the normal around.
    EXPECT_NEAR(m->normals()[0].z, -1.0f, 1e-6f);
}

// A malformed document and a piece of the message it must cause. Matching only a piece leaves the
// wording free to change.
struct BrokenMesh {
    const char* name;
    const char* json;
    const char* complaint;
    friend void PrintTo(const BrokenMesh& c, std::ostream* os) { *os << c.name; }
};

class BrokenMeshFile : public testing::TestWithParam<BrokenMesh> {};

TEST_P(BrokenMeshFile, IsRefusedWithTheReason) {
    std::string err;
    EXPECT_FALSE(MeshFile::fromJson(json::parse(GetParam().json), &err));
    EXPECT_NE(err.find(GetParam().complaint), std::string::npos) << err;
}

// Three vertices allow indices 0 to 2, so 3 is the first bad one, and -1 tests the lower end. An
// unknown newer version is refused instead of being read halfway.
INSTANTIATE_TEST_SUITE_P(
    MeshFile, BrokenMeshFile,
    testing::Values(BrokenMesh{"NoVertices", R"({"triangles": [0, 1, 2]})", "vertices"},
                    BrokenMesh{"VertexCountNotTriples", R"({"vertices": [0, 0]})", "multiple of 3"},
                    BrokenMesh{"IndexOutOfRange",
                               R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 3]})", "vertex 3"},
                    BrokenMesh{"NegativeIndex",
                               R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, -1, 2]})",
                               "vertex -1"},
                    BrokenMesh{"IndicesNotTriples",
                               R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1]})",
                               "multiple of 3"},
                    BrokenMesh{"NormalsForTooFewVertices",
                               R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1]})", "normals"},
                    BrokenMesh{"TextInNumbers", R"({"vertices": [0,0,"x"]})", "not a number"},
                    BrokenMesh{"FromTheFuture", R"({"version": 99, "vertices": []})", "newer"},
                    BrokenMesh{"BadBindPose", R"({"vertices": [], "bindposes": [[1, 0]]})", "16 numbers"}),
    [](const testing::TestParamInfo<BrokenMesh>& i) { return std::string(i.param.name); });

TEST(MeshFile, ContentMeshesLoadByNameAndBrokenOnesAreLogged) {
    TempFolder dir;
    // The file is found by its bare name: the meshes folder and the .json ending are supplied by
    // the lookup.
    dir.write("meshes/ramp.json",
              std::string(R"({"vertices": [0,0,0, 0,1,1, 1,0,0], "triangles": [0,1,2]})"));
    dir.write("meshes/junk.json", std::string("{not json"));
    Resources::setSearchPaths({dir.path()});
    // Cached results from earlier tests would hide the files in the new search path.
    Resources::clearCache();
    registerRenderTypes();
    auto ramp = Resources::load<Mesh>("ramp");
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->vertices().size(), 3u);
    EXPECT_TRUE(Resources::load<Mesh>("Sphere")) << "built-in shapes answer when no file has the name";
    LogCapture log;
    // A broken file gives null and a log entry naming the file, so a bad asset does not stop the
    // program.
    EXPECT_FALSE(Resources::load<Mesh>("junk"));
    EXPECT_TRUE(log.contains("junk.json"));
    // Search paths and cache are static, so both are reset before the temporary folder goes out of
    // scope.
    Resources::setSearchPaths({});
    Resources::clearCache();
}

} // namespace
} // namespace engine

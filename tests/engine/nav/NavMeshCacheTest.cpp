/*
 * Checks that NavMeshData::bakeCached stores a baked mesh in a file named after its input, and
 * that a later call with the same input loads that file instead of baking. Meshes are compared by
 * behaviour: ask() runs a fixed set of queries and expectSameAnswers() compares two sets of
 * results. The other tests change the input, damage the file or make the folder unusable, and
 * expect a usable mesh each time. The fixture gives each test its own folder and holds the
 * geometry and settings from which the file name is worked out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshData.h"
#include "tests/engine/nav/RoadGeometry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A road with a junction and a gap, so paths, samples and edges all have something to say.
NavMeshGeometry junctionRoads() {
    // The main road is missing between z = 200 and z = 215. The loop then adds seven quads, from x
    // = 10 to x = 150, as a side road at z = 90 to 110.
    NavMeshGeometry g = test::roads({{.z0 = 0, .z1 = 200}, {.z0 = 215, .z1 = 300}});
    for (float x = 10; x < 150; x += 20)
        g.addQuad({x, 0, 90}, {x, 0, 110}, {x + 20, 0, 110}, {x + 20, 0, 90});
    return g;
}

// What a caller can see of a mesh: a few queries of every kind.
struct Answers {
    std::vector<NavMeshPath> paths;
    std::vector<NavMeshHit> hits;
};

Answers ask(const NavMeshData& mesh) {
    Answers a;
    // The routes run along the first piece, from it into the side road, and from the side road
    // across the gap. The last cannot be completed, so partial paths are compared as well. The
    // mask -1 has all bits set and so allows every area.
    const std::pair<Vector3, Vector3> routes[] = {
        {{0, 0, 10}, {0, 0, 190}}, {{0, 0, 10}, {140, 0, 100}}, {{140, 0, 100}, {0, 0, 280}}};
    for (auto [from, to] : routes) {
        NavMeshPath path;
        mesh.calculatePath(from, to, -1, path);
        a.paths.push_back(path);
    }
    // One point lies just above the road, one 10 m past the side of the side road and one inside
    // the gap. Return values are not checked here, because a miss is also an answer that both
    // meshes must share.
    for (Vector3 p : {Vector3(3, 1, 50), Vector3(60, 0, 120), Vector3(0, 0, 205)}) {
        NavMeshHit hit;
        mesh.samplePosition(p, hit, 12.0f, -1);
        a.hits.push_back(hit);
        mesh.findClosestEdge(p, hit, -1);
        a.hits.push_back(hit);
    }
    return a;
}

// Distances are compared without a tolerance, since a loaded mesh should calculate exactly as the
// baked one does. The size checks come first so that the loops cannot index past the end of b; a
// failed ASSERT leaves only this helper, not the calling test.
void expectSameAnswers(const Answers& a, const Answers& b) {
    ASSERT_EQ(a.paths.size(), b.paths.size());
    for (size_t i = 0; i < a.paths.size(); ++i) {
        EXPECT_EQ(a.paths[i].status, b.paths[i].status) << "path " << i;
        EXPECT_EQ(a.paths[i].corners, b.paths[i].corners) << "path " << i;
    }
    ASSERT_EQ(a.hits.size(), b.hits.size());
    for (size_t i = 0; i < a.hits.size(); ++i) {
        EXPECT_EQ(a.hits[i].hit, b.hits[i].hit) << "hit " << i;
        EXPECT_EQ(a.hits[i].position, b.hits[i].position) << "hit " << i;
        EXPECT_EQ(a.hits[i].normal, b.hits[i].normal) << "hit " << i;
        EXPECT_EQ(a.hits[i].distance, b.hits[i].distance) << "hit " << i;
    }
}

class NavMeshCacheTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart. Removing the folder first clears
    // leftovers from an earlier process with the same id. It is not created here, because
    // bakeCached has to do that itself.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("sideslip-nav-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Names the file for the fixture's own geometry and settings. A bake with changed copies of
    // them goes to another file.
    fs::path cacheFile() const { return dir_ / NavMeshData::cacheFileName(geometry_, settings_); }
    std::vector<char> readFile() const {
        // A file that cannot be opened gives an empty vector, so a missing file reads the same as
        // an empty one.
        std::ifstream f(cacheFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<char>& bytes) const {
        // Truncating matters when the damaged content is shorter than the good file, as the old
        // tail would otherwise remain. The stream closes on return, so the next bake sees all the
        // bytes.
        std::ofstream f(cacheFile(), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
    NavMeshGeometry geometry_ = junctionRoads();
    NavMeshBuildSettings settings_ = test::testSettings();
};

TEST_F(NavMeshCacheTest, SecondBakeLoadsTheCacheFileAndAnswersTheSame) {
    auto baked = NavMeshData::bakeCached(geometry_, settings_, dir_);
    EXPECT_FALSE(baked->loadedFromCache());
    ASSERT_TRUE(fs::exists(cacheFile()));
    // rfind with start position 0 can only match at the beginning, so this tests for a prefix.
    EXPECT_EQ(cacheFile().filename().string().rfind("navmesh-", 0), 0u);

    // The capture starts after the first bake, so a "baked" line in it could only come from the
    // second call.
    LogCapture log;
    auto loaded = NavMeshData::bakeCached(geometry_, settings_, dir_);
    EXPECT_TRUE(loaded->loadedFromCache());
    EXPECT_TRUE(log.contains("loaded"));
    EXPECT_FALSE(log.contains("baked"));
    EXPECT_EQ(loaded->tileCount(), baked->tileCount());
    EXPECT_EQ(loaded->polygonCount(), baked->polygonCount());

    Answers fresh = ask(*baked);
    // These two checks make sure the comparison below covers a real path and a blocked one, and
    // not just a row of equal failures.
    EXPECT_EQ(fresh.paths[0].status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(fresh.paths[2].status, NavMeshPathStatus::PathPartial);
    expectSameAnswers(fresh, ask(*loaded));
}

TEST_F(NavMeshCacheTest, ChangedInputDoesNotUseAnOldFile) {
    NavMeshData::bakeCached(geometry_, settings_, dir_);
    struct Case {
        const char* name;
        // The table's lambdas capture nothing, so they convert to plain function pointers.
        void (*change)(NavMeshGeometry&, NavMeshBuildSettings&);
    };
    const Case cases[] = {
        {"moved vertex", [](NavMeshGeometry& g, NavMeshBuildSettings&) { g.vertices[5].x += 0.25f; }},
        {"other agent radius", [](NavMeshGeometry&, NavMeshBuildSettings& s) { s.agentRadius = 1.0f; }},
        {"other area",
         [](NavMeshGeometry& g, NavMeshBuildSettings&) { g.areas.assign(g.triangleCount(), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so its file name differs from the original because of
        // that one change alone.
        NavMeshGeometry g = geometry_;
        NavMeshBuildSettings s = settings_;
        c.change(g, s);
        EXPECT_NE(NavMeshData::cacheFileName(g, s), NavMeshData::cacheFileName(geometry_, settings_));
        EXPECT_FALSE(NavMeshData::bakeCached(g, s, dir_)->loadedFromCache());
    }
    // The thread count changes nothing in the result, so it shares the file.
    NavMeshBuildSettings moreThreads = settings_;
    moreThreads.bakeThreads = 3;
    // A hit here also shows that the bakes above left the original file in place.
    EXPECT_TRUE(NavMeshData::bakeCached(geometry_, moreThreads, dir_)->loadedFromCache());
}

TEST_F(NavMeshCacheTest, DamagedFileIsLoggedAndBakedAgain) {
    auto reference = NavMeshData::bakeCached(geometry_, settings_, dir_);
    const Answers expected = ask(*reference);
    const std::vector<char> good = readFile();
    // Several cases damage the file at half its size, so it must be long enough for that to lie
    // well inside the data.
    ASSERT_GT(good.size(), 1000u);

    struct Case {
        const char* name;
        // The bytes are passed by value, so each case starts from the same undamaged content.
        std::vector<char> (*damage)(std::vector<char>);
    };
    const Case cases[] = {
        {"empty", [](std::vector<char>) { return std::vector<char>(); }},
        {"cut in half",
         [](std::vector<char> b) {
             b.resize(b.size() / 2);
             return b;
         }},
        {"one byte flipped inside a tile",
         [](std::vector<char> b) {
             // XOR with a non-zero value is sure to change the byte, whatever it held before.
             b[b.size() / 2] ^= 0x40;
             return b;
         }},
        {"checksum flipped",
         [](std::vector<char> b) {
             b.back() ^= 0x01;
             return b;
         }},
        {"text instead of tiles",
         [](std::vector<char>) {
             std::string s = "not a navigation mesh at all";
             return std::vector<char>(s.begin(), s.end());
         }},
        {"extra bytes appended",
         [](std::vector<char> b) {
             // The original bytes are still whole at the front, so a loader that stopped reading
             // where it expected the end would not notice the extra ones.
             b.insert(b.end(), 16, '\0');
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.damage(good));
        LogCapture log;
        auto mesh = NavMeshData::bakeCached(geometry_, settings_, dir_);
        EXPECT_FALSE(mesh->loadedFromCache());
        // One damaged file must give exactly one such line, and the next check wants the file's
        // name in the log too.
        EXPECT_EQ(log.count("damaged"), 1u);
        EXPECT_TRUE(log.contains(cacheFile().filename().string()));
        expectSameAnswers(expected, ask(*mesh));
        // The fresh bake replaced the file.
        EXPECT_EQ(readFile(), good);
        // The rewritten file must also load, which closes the circle for this case before the next
        // one damages it again.
        EXPECT_TRUE(NavMeshData::bakeCached(geometry_, settings_, dir_)->loadedFromCache());
    }
}

TEST_F(NavMeshCacheTest, UnwritableCacheFolderStillGivesAMesh) {
    // A plain file where the folder should be.
    fs::create_directories(dir_);
    fs::path blocker = dir_ / "blocker";
    // The temporary stream closes at the end of this statement, so the file exists before the bake
    // below tries to use it as a folder.
    std::ofstream(blocker) << "x";

    LogCapture log;
    // No folder can be created beneath a plain file, so writing the cache must fail. The failure
    // is only logged, and the caller still gets the mesh that was just baked.
    auto mesh = NavMeshData::bakeCached(geometry_, settings_, blocker / "cache");
    EXPECT_TRUE(log.contains("could not write the cache file"));
    EXPECT_FALSE(mesh->loadedFromCache());
    NavMeshPath path;
    EXPECT_TRUE(mesh->calculatePath({0, 0, 10}, {0, 0, 190}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

} // namespace
} // namespace engine

// The shipped content as a whole: the layer and tag table, every scene and template, the content
// checker, and the files the generator writes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/Runner.h"
#include "engine/audio/WavCodec.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/image/PngCodec.h"
#include "engine/render/MeshFile.h"
#include "tests/tools/ContentTestSupport.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using S = ContentTestSupport;

// Checks the content by loading, decoding and measuring it, with no fixture state carried from one
// test to the next. SetUp points Resources and the layer table at the source and generated folders
// before each test, so the bodies can name content by relative path. The mesh and texture tests
// take their file lists from the generator's manifest and assert the length of the list first,
// because a loop over an empty list would pass without checking anything.
class Content : public ::testing::Test {
protected:
    void SetUp() override { S::setUp(); }

    // Reads the whole file unformatted, so no byte is skipped as white space or translated. A file
    // that cannot be opened gives an empty vector, not an error.
    static std::vector<uint8_t> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Files the generator wrote into the build, from its manifest.
    static std::vector<std::string> generatedFiles(const std::string& folder) {
        std::vector<std::string> out;
        std::ifstream in(S::generatedDir() + "/contentgen-manifest.txt");
        std::string line;
        // The rfind at position 0 is a starts-with test: "meshes" keeps "meshes/a" but not
        // "meshes2/a" or "old/meshes/a". The paths stay relative to generatedDir(), and a missing
        // manifest gives an empty list.
        while (std::getline(in, line))
            if (line.rfind(folder + "/", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(Content, ProjectTableNamesTheLayersAndTagsTheGameUses) {
    const struct {
        int layer;
        const char* name;
    } layers[] = {{2, "Ignore Raycast"}, {4, "Buildings"}, {8, "Player"}, {9, "Barrier"},
                  {10, "Road"},          {13, "Sky"},      {14, "Water"}};
    for (auto& l : layers)
        EXPECT_EQ(Layers::layerToName(l.layer), l.name) << "layer " << l.layer;
    // Buildings is layer 4 and Barrier layer 9, so the mask is 16 + 512 = 528, the same number as
    // kObstructMask in the support class. Moving either layer in the table means changing that
    // constant too.
    EXPECT_EQ(Layers::getMask({"Buildings", "Barrier"}), 528);
    for (const char* tag : {"Player", "Car", "garage", "props", "checkMusic", "missionAI", "MainCamera"})
        EXPECT_TRUE(Layers::isTag(tag)) << tag;
}

TEST_F(Content, EverySceneInTheTableChecksCleanAndLoadsHeadless) {
    const nlohmann::json table = S::readJson("scenes/scenes.json");
    ASSERT_TRUE(table.is_object());
    std::set<int> seen;
    for (auto& entry : table["scenes"]) {
        const int index = entry["index"];
        seen.insert(index);
        const std::string file = "scenes/" + entry["file"].get<std::string>();
        const nlohmann::json doc = S::readJson(file);
        ASSERT_FALSE(doc.is_null()) << file;
        // The document is checked on its own before the load, so a mistake in the file is reported
        // under its own message as well as through whatever the load makes of it. Problems are
        // added as non-fatal failures, so one run lists them all.
        for (auto& problem : SceneLoader::check(doc, file))
            ADD_FAILURE() << problem;
        const auto loaded = S::loadScene(index);
        EXPECT_TRUE(loaded.ok) << file;
        for (auto& e : loaded.errors)
            ADD_FAILURE() << file << ": " << e;
    }
    // The game's own build indices: boot, menu, loading and the two maps.
    for (int index : {0, 1, 2, 3, 5})
        EXPECT_TRUE(seen.count(index)) << "no scene " << index;
}

TEST_F(Content, WorldAndShowroomTemplatesCheckClean) {
    for (const char* name : {"world_map1", "world_map2", "showroom"}) {
        const nlohmann::json doc = S::readJson(std::string("templates/") + name + ".json");
        ASSERT_TRUE(doc.is_object()) << name;
        for (auto& problem : SceneLoader::check(doc, name))
            ADD_FAILURE() << problem;
    }
}

TEST_F(Content, ContentCheckerIsClean) {
    // The game's own checker (`sideslip check-content`) over every scene and template.
    std::ostringstream out, err;
    EXPECT_EQ(Runner::checkContent(out, err), 0) << err.str();
    // The leading space matters: "10 problems" contains "0 problems" but not " 0 problems".
    EXPECT_NE(out.str().find(" 0 problems"), std::string::npos) << out.str();
}

TEST_F(Content, InterfaceArtAndPicturesExist) {
    const char* sprites[] = {
        "ui_button",      "ui_button_pressed", "ui_panel",      "hud_drift_ring", "hud_drift_fill",
        "hud_fuel_frame", "hud_fuel_fill",     "icon_music_on", "icon_music_off", "icon_pause",
        "icon_reset",     "icon_camera",       "icon_controls", "loading1",       "loading2",
        "loading3",       "loading4",          "story1",        "story2",         "story3",
        "driver_man",     "driver_woman",      "menu_bg1",      "menu_bg2",       "brush",
        "cursor_paint",   "cursor_decal",      "flamea",        "flameb",         "skull",
        "star",           "lightning",         "stripes",       "checker",        "number7"};
    for (const char* name : sprites) {
        const std::string path = Resources::findFile(std::string("textures/") + name + ".png");
        // Fatal, because the path is about to be read and decoded.
        ASSERT_FALSE(path.empty()) << name;
        const auto img = PngCodec::decode(readBytes(path));
        ASSERT_TRUE(img) << name;
        // The smaller side decides, so a picture of 256 by 16 fails although it is wide enough.
        EXPECT_GE(std::min(img->width, img->height), 32) << name;
    }
}

TEST_F(Content, SpritesHaveTransparentSurroundings) {
    // Icons, decals and the brush are drawn over other things: their corners must be see-through.
    for (const char* name :
         {"icon_pause", "icon_reset", "flamea", "skull", "brush", "cursor_paint", "hud_drift_ring"}) {
        const auto img =
            PngCodec::decode(readBytes(Resources::findFile(std::string("textures/") + name + ".png")));
        ASSERT_TRUE(img) << name;
        // Alpha is the fourth channel, so the channel count has to be settled before index 3 is
        // read below. Two opposite corners stand for the whole surround.
        ASSERT_EQ(img->channels, 4) << name;
        EXPECT_EQ(img->at(0, 0)[3], 0) << name;
        EXPECT_EQ(img->at(img->width - 1, img->height - 1)[3], 0) << name;
    }
}

TEST_F(Content, SoundsDecodeAndLoopsJoinUp) {
    // The minimum length catches a sound that decodes but is cut short. The loop flag adds the
    // check that the end meets the start.
    const struct {
        const char* name;
        bool loop;
        float minSeconds;
    } sounds[] = {{"click", false, 0.02f},     {"purchase", false, 0.2f},     {"refusal", false, 0.2f},
                  {"unlock", false, 0.3f},     {"engine_loop", true, 0.5f},   {"skid_loop", true, 0.5f},
                  {"horn", false, 0.3f},       {"hit_small", false, 0.1f},    {"hit_big", false, 0.3f},
                  {"splash", false, 0.5f},     {"drift_payout", false, 0.3f}, {"beep", false, 0.05f},
                  {"beep_high", false, 0.05f}, {"sea_ambience", true, 4.0f},  {"music1", false, 10.0f},
                  {"music2", false, 10.0f},    {"music3", false, 10.0f}};
    for (auto& s : sounds) {
        const std::string path = Resources::findFile(std::string("sounds/") + s.name + ".wav");
        ASSERT_FALSE(path.empty()) << s.name;
        const auto bytes = readBytes(path);
        WavCodec::Sound snd;
        std::string why;
        ASSERT_TRUE(WavCodec::decode(bytes.data(), bytes.size(), snd, why)) << s.name << ": " << why;
        // The samples of all channels share one array, so a frame is one sample per channel: 88200
        // samples in 2 channels are 44100 frames, which last one second at 44100 Hz.
        const size_t frames = snd.samples.size() / static_cast<size_t>(snd.channels);
        EXPECT_GE(static_cast<float>(frames) / static_cast<float>(snd.frequency), s.minSeconds) << s.name;
        float peak = 0;
        for (float v : snd.samples)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << s.name << " is nearly silent";
        if (s.loop) {
            // The last sample runs on into the first, without a jump bigger than the signal's own steps.
            float maxStep = 0;
            // The largest step between neighbouring samples sets the scale for the seam. If the
            // signal itself moves by up to 0.10 at a time, a jump of up to 0.105 from the last
            // sample to the first is accepted.
            for (size_t i = 1; i < frames; ++i)
                maxStep = std::max(maxStep, std::abs(snd.samples[i] - snd.samples[i - 1]));
            EXPECT_LE(std::abs(snd.samples.front() - snd.samples.back()), maxStep * 1.05f) << s.name;
        }
    }
}

TEST_F(Content, GeneratedMeshesLoadAndFaceTheirNormals) {
    // A triangle wound against its vertex normals is culled where it should be seen.
    const auto files = generatedFiles("meshes");
    ASSERT_GT(files.size(), 40u);
    for (auto& rel : files) {
        std::string err;
        const auto mesh = MeshFile::read(S::generatedDir() + "/" + rel, &err);
        ASSERT_TRUE(mesh) << rel << ": " << err;
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto t = mesh->allTriangles();
        size_t agree = 0, total = 0;
        // Three indices make a triangle, and the i + 2 bound keeps an incomplete group at the end
        // from being read.
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])],
                          c = v[static_cast<size_t>(t[i + 2])];
            // The cross product of two edges points along the normal given by the winding, and its
            // length is twice the triangle's area. Slivers with almost no area have no usable
            // direction, so they are left out of both counts.
            const Vector3 face = Vector3::cross(b - a, c - a);
            if (face.magnitude() < 1e-6f) continue;
            // This is a sum, not a mean. Only the sign of the dot product is used, so dividing by
            // three would change nothing.
            const Vector3 avg = n[static_cast<size_t>(t[i])] + n[static_cast<size_t>(t[i + 1])] +
                                n[static_cast<size_t>(t[i + 2])];
            ++total;
            if (Vector3::dot(face, avg) > 0) ++agree;
        }
        // Needed beside the next check, which a mesh with nothing but degenerate triangles would
        // pass as 0 >= 0.
        EXPECT_GT(total, 0u) << rel;
        // One triangle in a hundred may disagree: of 200 counted, at least 198 must face their
        // normals.
        EXPECT_GE(static_cast<double>(agree), 0.99 * static_cast<double>(total)) << rel;
    }
}

TEST_F(Content, GeneratedTexturesDecode) {
    const auto files = generatedFiles("textures");
    ASSERT_GT(files.size(), 60u);
    for (auto& rel : files) {
        const auto img = PngCodec::decode(readBytes(S::generatedDir() + "/" + rel));
        ASSERT_TRUE(img) << rel;
        EXPECT_LE(std::max(img->width, img->height), 1024) << rel;
    }
}

TEST_F(Content, GeneratorWritesTheSameBytesEveryRun) {
    // The process id keeps test processes running at the same time from writing into each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("contentgen-" + std::to_string(::getpid()));
    // CONTENTGEN_ARGS is joined to the literals around it by the preprocessor's string
    // concatenation, so it must be defined as a string literal. Only standard output is dropped,
    // so the generator's error messages still appear in the test log.
    const std::string cmd =
        std::string(CONTENTGEN_BINARY) + " --out " + dir.string() + " " CONTENTGEN_ARGS " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream manifest(S::generatedDir() + "/contentgen-manifest.txt");
    std::string rel;
    size_t compared = 0;
    // The build's manifest drives the comparison, so each file it lists is read from both trees.
    // Mismatches are non-fatal: all of them are named, and the clean-up at the end is still
    // reached.
    while (std::getline(manifest, rel)) {
        EXPECT_EQ(readBytes((dir / rel).string()), readBytes(S::generatedDir() + "/" + rel)) << rel;
        ++compared;
    }
    EXPECT_GT(compared, 100u);
    std::error_code ec;
    // The error_code overload does not throw on a file system error, so a failed clean-up cannot
    // fail the test.
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace engine::test

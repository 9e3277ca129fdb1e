// The UI gallery scene (build index 12) driven through the real binary: scripted clicks, the text
// prompt, the sound button, pointer drags, and a screenshot read back pixel by pixel.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/image/PngCodec.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each test writes a JSON list of timed actions, runs the game binary on it as a child process,
// and judges the run by its exit status, the dump lines on its standard output, its log or its
// screenshot. The fixture gives each test its own directory for the script, data, log and images,
// and run() turns one process into an Outcome. Tests then look dumps up either by target alone,
// which gives the final state, or by target and frame, which gives the state at one moment. The
// screenshot test decodes a PNG and compares single pixels with a tolerance.
constexpr int kGalleryScene = 12;

// status stays -1 when the command could not be started or did not end by a normal exit, so a
// check against a real exit code fails in both cases.
struct Outcome {
    int status = -1;
    std::string out;
    std::vector<json> dumps; // the {"dump": ...} lines, in order
    // The value of the last dump of `what`; null json when there is none.
    json value(const std::string& what) const {
        // Each match overwrites the one before, so the last dump wins. The const operator[] needs
        // the key to exist; run() stores only objects that hold "dump".
        json v;
        for (auto& d : dumps)
            if (d["dump"] == what) v = d["value"];
        return v;
    }
    // The value a script dumped at `frame`.
    json valueAt(const std::string& what, int frame) const {
        // The first match is returned. A line without a "frame" key counts as -1, so it can't be
        // taken for a dump made at a scripted frame.
        for (auto& d : dumps)
            if (d["dump"] == what && d.value("frame", -1) == frame) return d["value"];
        return nullptr;
    }
};

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() / ("sideslip-gallery-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so that old logs or
        // images can't be read as new ones.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the gallery with `actions` as its script; `args` adds options (mode, dumps, screenshot).
    Outcome run(const json& actions, const std::string& args, const std::string& env = "") const {
        const fs::path script = dir / "script.json";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the binary starts.
        std::ofstream(script) << json{{"actions", actions}}.dump();
        // env stands in front of the binary as shell assignments, which reach this one command and
        // leave the test process unchanged. SIDESLIP_BINARY must be a string literal, because it
        // is joined to its neighbours at compile time. Standard error is dropped, so only standard
        // output ends up in r.out.
        std::string cmd = env + " " SIDESLIP_BINARY " --scene " + std::to_string(kGalleryScene) +
                          " --script " + script.string() + " --data-dir " + (dir / "data").string() +
                          " --log " + logPath().string() + " " + args + " 2>/dev/null";
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf{};
        size_t n;
        // Reads to end of file before pclose(), so the child never blocks on a full pipe or loses
        // its reader halfway.
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // With exceptions turned off, a line that isn't JSON comes back as a discarded value.
            // Ordinary output can therefore be mixed with the dump lines; it stays in r.out and is
            // skipped here.
            auto j = json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.is_object() && j.contains("dump")) r.dumps.push_back(j);
        }
        return r;
    }

    fs::path logPath() const { return dir / "run.log"; }
    // Gives an empty string when the run left no log file.
    std::string log() const {
        std::ifstream in(logPath());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

// Dump targets are written as object path, colon, component, dot, field. The same form serves the
// --dump option and the script's "dump" action.
const char* const kPrompt = "Canvas/PromptLabel:Text.text";
const char* const kPromptOpen = "Gallery:GalleryController.promptOpen";

TEST_F(Gallery, TextPromptShowsWhatWasEnteredOnlyWhenDone) {
    struct Case {
        const char* what;
        bool done;
        const char* label;
    } cases[] = {
        {"done", true, "hello <b>gallery</b>"}, // shown as typed, markup and all
        {"cancelled", false, "(nothing yet)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dumps bracket the text action: frame 6 comes after the click that opens the prompt,
        // and frame 12 leaves four frames after the text for it to close.
        json actions = {
            {{"frame", 5}, {"click", "Canvas/PromptButton"}},
            {{"frame", 6}, {"dump", kPromptOpen}},
            {{"frame", 8}, {"text", "hello <b>gallery</b>"}, {"done", c.done}},
            {{"frame", 12}, {"dump", kPromptOpen}},
        };
        Outcome r = run(actions, "--headless --dump " + std::string(kPrompt));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.valueAt(kPromptOpen, 6), true);
        EXPECT_EQ(r.valueAt(kPromptOpen, 12), false);
        EXPECT_EQ(r.value(kPrompt), c.label);
    }
}

TEST_F(Gallery, TextWithoutAnOpenPromptIsAScriptError) {
    // The script has this one action, so no click has opened a prompt by frame 3. The run has to
    // end with status 3 and not ignore the text.
    Outcome r = run({{{"frame", 3}, {"text", "nobody asked"}}}, "--headless");
    EXPECT_EQ(r.status, 3);
}

TEST_F(Gallery, SoundButtonPlaysTheSpeaker) {
    const std::string playing = "Speaker:AudioSource.isPlaying";
    json actions = {
        {{"frame", 4}, {"dump", playing}},
        {{"frame", 5}, {"click", "Canvas/SoundButton"}},
        {{"frame", 12}, {"dump", "Canvas/SoundLabel:Text.text"}},
    };
    // The same target is dumped at frame 4 by the script and again through --dump. valueAt() picks
    // out the early one, and value() takes the last.
    Outcome r = run(actions, "--headless --frames 15 --dump " + playing);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.valueAt(playing, 4), false) << "nothing plays before the click";
    EXPECT_EQ(r.value(playing), true);
    EXPECT_EQ(r.valueAt("Canvas/SoundLabel:Text.text", 12), "Sound: playing");
}

TEST_F(Gallery, ControlsReportTheirValues) {
    // Pointer positions are screen pixels from the bottom-left of the 1280x720 screen.
    json actions = {
        {{"frame", 3}, {"click", "Canvas/Toggle"}},
        // A quarter of the way along the slider track (x 680..1060, centre 298 from the bottom).
        {{"frame", 5}, {"pointer", {775, 298}}, {"down", true}},
        {{"frame", 7}, {"pointer", {775, 298}}, {"down", false}},
        // The immediate-mode panel's button.
        {{"frame", 10}, {"pointer", {146, 168}}, {"down", true}},
        {{"frame", 12}, {"pointer", {146, 168}}, {"down", false}},
        // Clicking the disabled button changes nothing.
        {{"frame", 14}, {"click", "Canvas/DisabledButton"}},
    };
    // Each drag holds the pointer down for two frames before the release, so press and release are
    // seen in different frames.
    Outcome r =
        run(actions,
            "--headless --frames 20 --dump Canvas/Toggle:Toggle.isOn --dump Canvas/Toggle/Label:Text.text "
            "--dump Canvas/Slider:Slider.value --dump Canvas/SliderLabel:Text.text "
            "--dump Gallery:GalleryController.panelClicks");
    ASSERT_EQ(r.status, 0) << r.out;
    // One click flips the toggle, so this relies on the scene starting with it on.
    EXPECT_EQ(r.value("Canvas/Toggle:Toggle.isOn"), false);
    EXPECT_EQ(r.value("Canvas/Toggle/Label:Text.text"), "Toggle: off");
    // (775 - 680) / (1060 - 680) = 95 / 380 = 0.25.
    EXPECT_NEAR(r.value("Canvas/Slider:Slider.value").get<float>(), 0.25f, 0.01f);
    EXPECT_EQ(r.value("Canvas/SliderLabel:Text.text"), "Slider: 0.25");
    EXPECT_EQ(r.value("Gallery:GalleryController.panelClicks"), 1);
}

// Screenshot pixels, counted from the top-left as image viewers show them.
struct Pixel {
    const char* what;
    int x, y;
    std::array<int, 3> rgb;
};

// Keeps the first three bytes of the pixel as red, green and blue and ignores alpha.
std::array<int, 3> at(const engine::Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

// The tolerance applies to each channel separately and is inclusive: with 4, a channel expected at
// 141 passes at 145 and fails at 146.
bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string str(std::array<int, 3> c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

TEST_F(Gallery, ScreenshotShowsEveryElementInBothModes) {
    // The background is #141C2B; blends below are over it.
    const Pixel pixels[] = {
        {"title bar", 20, 20, {0x2D, 0x5D, 0xA1}},
        {"plain image", 50, 182, {0xE0, 0x53, 0x3D}},
        {"radial fill, filled quarter (right)", 450, 232, {0x3D, 0xBE, 0x6E}},
        {"radial fill, unfilled part (upper left)", 350, 200, {0x25, 0x32, 0x4A}},
        {"raw image, bottom-left checker cell", 497, 284, {58, 63, 74}},
        {"raw image, next checker cell", 512, 284, {242, 242, 242}},
        {"canvas group: white at alpha 0.5", 600, 346, {137, 141, 149}},
        {"button", 690, 128, {0x3A, 0x7B, 0xD5}},
        {"disabled button: tinted and half transparent", 910, 128, {33, 62, 105}},
        {"toggle check mark", 700, 350, {0x2D, 0x5D, 0xA1}},
        {"toggle box", 683, 333, {0xE6, 0xE6, 0xE6}},
        {"slider fill", 690, 422, {0x3D, 0xBE, 0x6E}},
        {"slider track past the value", 1040, 422, {0x2A, 0x36, 0x50}},
        {"immediate-mode button on its box", 60, 536, {75, 75, 75}},
    };
    struct Mode {
        const char* what;
        // Both modes are checked against the same pixel table, so a drawing change has to come out
        // alike in each.
        const char* args;
    } modes[] = {{"headless", "--headless"}, {"window", "--dt 0.0166667"}};
    for (auto& m : modes) {
        SCOPED_TRACE(m.what);
        const fs::path shot = dir / (std::string(m.what) + ".png");
        json actions = {
            {{"frame", 2}, {"click", "Canvas/PromptButton"}},
            {{"frame", 4}, {"text", "typed text"}},
            {{"frame", 5}, {"click", "Canvas/SoundButton"}},
            {{"frame", 6}, {"click", "Canvas/ToastButton"}},
        };
        // The SDL drivers named here let the window mode run without a display or a sound card.
        Outcome r = run(actions, std::string(m.args) + " --frames 40 --screenshot " + shot.string(),
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
        // Skips only when the log gives this one reason; another failure goes on to the assertion
        // below. The skip leaves the whole test, including a mode not yet run.
        if (r.status != 0 && log().find("no offscreen GL context") != std::string::npos)
            GTEST_SKIP() << "no GL context can be made here:\n" << log();
        ASSERT_EQ(r.status, 0) << r.out << log();

        std::ifstream in(shot, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string err;
        auto img = engine::PngCodec::decode(bytes, &err);
        ASSERT_TRUE(img) << err;
        // The size must be right before pixels are read, as the table's coordinates are fixed.
        ASSERT_EQ(img->width, 1280);
        ASSERT_EQ(img->height, 720);
        for (auto& p : pixels)
            EXPECT_TRUE(near(at(*img, p.x, p.y), p.rgb, 4))
                << p.what << " at " << p.x << "," << p.y << ": " << str(at(*img, p.x, p.y)) << ", expected "
                << str(p.rgb);

        // Text is drawn: white title letters on the bar, and the typed text beside its caption.
        auto whitePixels = [&](int x0, int y0, int x1, int y1) {
            // Counts over a half-open rectangle. A tolerance of 40 accepts channels from 215 up,
            // which lets in slightly blended glyph edges.
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    n += near(at(*img, x, y), {255, 255, 255}, 40);
            return n;
        };
        EXPECT_GT(whitePixels(300, 10, 980, 62), 500) << "title text";
        EXPECT_GT(whitePixels(1010, 196, 1250, 232), 100) << "entered text";
    }
}

} // namespace

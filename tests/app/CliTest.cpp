// The automation command line as tools and CI use it: the real binary, run as a child process.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace {

// status stays -1 unless the process was started and exited normally, which keeps it apart from
// real exit codes.
struct Result {
    int status = -1;
    std::string out;
};

// Runs the binary through the shell and collects its standard output; error output is discarded.
// env goes in front of the command as NAME=value, so it applies to that run alone. Arguments are
// not quoted, so the shell splits them at spaces.
Result run(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " SIDESLIP_BINARY " " + args + " 2>/dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    // Reads to the end before pclose, so a child with much output is not left blocked on a full
    // pipe. append takes the length n because the buffer has no terminator.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int st = pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Every JSON line of the output that has a "dump" key.
std::vector<nlohmann::json> dumps(const std::string& out) {
    std::vector<nlohmann::json> v;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        // On a last line without a newline, end is npos and the count is huge; substr cuts it to
        // what remains.
        std::string line = out.substr(pos, end - pos);
        // The false argument turns parse exceptions off, so ordinary log lines come back as
        // discarded values and are skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("dump")) v.push_back(j);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return v;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run in parallel out of each other's saved
        // data.
        dir = std::filesystem::temp_directory_path() /
              ("sideslip-cli-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that had the same process id and did not reach
        // TearDown.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Starts with a space so that it can be appended straight to the other arguments.
    std::string data() const { return " --data-dir " + dir.string(); }
    std::filesystem::path dir;
};

TEST_F(Cli, HeadlessRunDumpsTheActiveScene) {
    Result r = run("--headless --frames 60 --dump scene" + data());
    ASSERT_EQ(r.status, 0);
    auto d = dumps(r.out);
    ASSERT_EQ(d.size(), 1u);
    // The boot scene hands over to the main menu on its first frame.
    EXPECT_EQ(d[0]["value"]["index"], 1);
    EXPECT_EQ(d[0]["value"]["name"], "MainMenu");
}

TEST_F(Cli, PrefsSetInOneRunAreReadInTheNext) {
    // Each run() is a new process, so the value can reach the next one only through the shared
    // data directory.
    ASSERT_EQ(run("prefs set coins int 5" + data()).status, 0);
    Result get = run("prefs get coins" + data());
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "5\n");
    Result all = run("--headless --dump prefs" + data());
    auto d = dumps(all.out);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["value"]["coins"]["type"], "int");
    EXPECT_EQ(d[0]["value"]["coins"]["value"], 5);
}

TEST_F(Cli, ScriptSetsDumpsAndLoadsAtItsFrames) {
    Result r =
        run("--headless --frames 10 --script " SIDESLIP_TEST_DATA "/scripts/walk.json --dump scene" + data());
    ASSERT_EQ(r.status, 0) << r.out;
    auto d = dumps(r.out);
    // Two dumps are expected: a position from frame 3, then the scene description asked for by
    // --dump scene.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["frame"], 3);
    EXPECT_EQ(d[0]["value"], nlohmann::json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(d[1]["value"]["index"], 1);
}

TEST_F(Cli, FailuresExitNonZero) {
    struct Case {
        const char* what;
        std::string args;
        std::string env;
    } cases[] = {
        {"unknown dump path", "--headless --dump Nowhere:Transform.position", ""},
        {"unknown path in a script",
         "--headless --frames 5 --script " SIDESLIP_TEST_DATA "/scripts/badpath.json", ""},
        {"missing script", "--headless --script /nonexistent.json", ""},
        {"unknown option", "--headless --bogus", ""},
        {"scene not in the build", "--headless --scene 42", ""},
        {"broken scene file", "--headless", "SIDESLIP_CONTENT_DIR=" SIDESLIP_TEST_DATA "/broken"},
    };
    for (auto& c : cases) {
        Result r = run(c.args + data(), c.env);
        EXPECT_NE(r.status, 0) << c.what;
        // A status of -1 would pass the check above, so this one demands a real positive exit
        // code.
        EXPECT_GT(r.status, 0) << c.what << " (a crash is not a clean failure)";
    }
}

// Map 3 joins its two ends: a car driven past z 1241 on its lane comes out at -2331, 71 m along x,
// and keeps driving on the road.
TEST_F(Cli, CarDrivenPastTheFarEndOfTheHighwayWrapsOntoTheRoad) {
    // 361 frames of 0.02 s simulate 7.22 s, with the fixed step making the drive independent of
    // the machine's speed.
    Result r =
        run("--headless --scene 3 --dt 0.02 --frames 361 --script " SIDESLIP_TEST_DATA "/scripts/wrap.json" +
            data());
    ASSERT_EQ(r.status, 0) << r.out;
    auto d = dumps(r.out);
    ASSERT_EQ(d.size(), 2u);
    const auto before = d[0]["value"], after = d[1]["value"];
    // Elements 0, 1 and 2 are x, y and z. The first dump must lie within about 41 m of the far end
    // at 1241, and the second may be up to 81 m past -2331, which leaves room for the car to drive
    // on after the wrap.
    EXPECT_GT(before[2].get<float>(), 1200.0f);
    EXPECT_LT(after[2].get<float>(), -2250.0f) << "the car did not wrap to the near end";
    EXPECT_NEAR(after[0].get<float>() - before[0].get<float>(), 71.0f, 3.0f);
    EXPECT_GT(after[1].get<float>(), -1.0f) << "the car fell through the road after the wrap";
}

TEST_F(Cli, ShippedContentChecksClean) {
    // Runs without data(), since this check concerns the shipped content and not saved player
    // data.
    Result r = run("check-content");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("0 problems"), std::string::npos) << r.out;
}

} // namespace

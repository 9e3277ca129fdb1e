/*
 * Runs the game from start-up to exit status, or checks the content files without playing.
 * Runner::run prepares the log, data folder, preferences, random state, content and types, then
 * builds a world, loads the start scene and steps frames, with script actions ahead of each step.
 * Dumps, the screenshot and the profile follow the last frame. checkContent shares the content and
 * type setup but creates no subsystems and steps no frames.
 */
#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

#include "app/AutomationPath.h"
#include "app/Modules.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {
namespace {

// Picks the sample at the rounded position p * (n - 1) of the sorted values, without
// interpolating. For 10 samples, p = 0.5 gives index 5 (the upper of the two middle ones) and p =
// 0.99 gives index 9, the largest. The vector is taken by value so that sorting leaves the
// caller's frame order alone.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

nlohmann::json summary(const std::vector<double>& v) {
    double mx = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    return {{"median", percentile(v, 0.5)}, {"p99", percentile(v, 0.99)}, {"max", mx}};
}

// The second number in statm is the resident size in pages, converted here to units of 1024 * 1024
// bytes. If the file cannot be read, the result is 0.
double rssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Four parallel columns with one entry per recorded frame, so the same index means the same frame
// in each of them.
struct Profile {
    std::vector<double> frame, physics, components, render;
    void add(const FrameStats& s) {
        frame.push_back(s.totalMs);
        physics.push_back(s.physicsMs);
        components.push_back(s.componentsMs);
        render.push_back(s.renderMs);
    }
    nlohmann::json json() const {
        return {{"profile",
                 {{"frames", frame.size()},
                  {"frame_ms", summary(frame)},
                  {"physics_ms", summary(physics)},
                  {"components_ms", summary(components)},
                  {"render_ms", summary(render)},
                  {"rss_mb", rssMb()}}}};
    }
};

bool dumpOne(World& world, const std::string& what, std::ostream& out, std::string& error) {
    nlohmann::json value;
    // The words "scene" and "prefs" are tested before paths, so they win over an object of the
    // same name.
    if (what == "scene") {
        value = {{"index", world.scenes().activeIndex()}, {"name", world.scenes().activeName()}};
    } else if (what == "prefs") {
        value = PlayerPrefs::store()->dumpJson();
    } else if (!AutomationPath::read(world, what, value, error)) {
        return false;
    }
    out << AutomationPath::line({{"dump", what}, {"value", value}});
    return true;
}

// Caps the frame rate at the target rate when vertical sync does not already pace the window.
void paceFrame(std::chrono::steady_clock::time_point frameStart, bool headless) {
    int fps = Application::targetFrameRate();
    if (headless || fps <= 0 || Application::vSyncCount() > 0) return;
    // At 60 frames per second the budget is about 16.7 ms; a frame that took 10 ms sleeps for the
    // remaining 6.7 ms, and one over budget does not sleep.
    auto budget = std::chrono::duration<double>(1.0 / fps);
    auto spent = std::chrono::steady_clock::now() - frameStart;
    if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

} // namespace

void setupContent() {
    std::vector<std::string> dirs;
    // The folder from the environment goes first in the list, ahead of the two compiled-in ones.
    // An unset or empty variable adds nothing.
    if (const char* env = std::getenv("SIDESLIP_CONTENT_DIR"); env && *env) dirs.push_back(env);
#ifdef SIDESLIP_GENERATED_CONTENT_DIR
    dirs.push_back(SIDESLIP_GENERATED_CONTENT_DIR);
#endif
#ifdef SIDESLIP_SOURCE_CONTENT_DIR
    dirs.push_back(SIDESLIP_SOURCE_CONTENT_DIR);
#endif
    Resources::setSearchPaths(dirs);
    std::string project = Resources::findFile("project.json");
    if (project.empty())
        Log::error("content/project.json not found; using the default layers and tags");
    else
        Layers::load(project);
}

int Runner::run(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (!o.logFile.empty() && !Log::setFile(o.logFile)) {
        err << "cannot open log file " << o.logFile << "\n";
        return exitcode::usage;
    }
    bool headless = o.headless;
    Application::setHeadless(headless);
    Application::setPersistentDataPath(o.dataDir.empty() ? Application::defaultDataPath() : o.dataDir);
    PlayerPrefs::open(Application::persistentDataPath());
    // An explicit seed wins. Otherwise headless runs start from 0, so that they can be repeated,
    // and window runs draw a fresh seed.
    Random::initState(o.seedSet ? o.seed : (headless ? 0u : std::random_device{}()));

    setupContent();
    registerAllTypes();

    ScriptPlayer script;
    // Script "text" actions answer the open on-screen keyboard as a player would.
    script.textHandler = [](const std::string& text, bool done, std::string& error) {
        if (TouchScreenKeyboard::scriptedFinish(text, done)) return true;
        error = "no on-screen keyboard is open";
        return false;
    };
    if (!o.script.empty()) {
        std::string why;
        if (!script.loadFile(o.script, why)) {
            err << why << "\n";
            return exitcode::usage;
        }
    }

    int status = exitcode::ok;
    {
        // The world lives in its own scope so that it is destroyed before the preferences and the
        // log file are closed below; its teardown can still use both.
        World world;
        createSubsystems(world, o);
        std::string table = Resources::findFile("scenes/scenes.json");
        if (table.empty() || !world.scenes().loadRegistry(table)) {
            err << "scene table content/scenes/scenes.json is missing or broken\n";
            return exitcode::loadError;
        }
        std::vector<std::string> errors;
        if (!world.scenes().loadNow(o.scene, &errors)) {
            // A load can fail without leaving a message, so a general one is built for that case.
            err << (errors.empty() ? "scene " + std::to_string(o.scene) + " failed to load" : errors.front())
                << "\n";
            return exitcode::loadError;
        }

        // The window may have failed to open; from here on the mode is what the renderer got.
        headless = Application::isHeadless();
        // Headless runs step a fixed delta; a window runs on the wall clock unless --dt pins it.
        const bool fixedStep = headless || o.dt > 0.0f;
        const float fixedDt = o.dt > 0.0f ? o.dt : 1.0f / 60.0f;
        // Without --frames, a headless run lasts just long enough to play the script: a last
        // action at frame 30 gives 31 frames, and no script (lastFrame() is -1) still gives 1. In
        // a window, -1 means no limit.
        int frames = o.frames >= 0 ? o.frames : (headless ? std::max(1, script.lastFrame() + 1) : -1);
        Profile profile;
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        for (int f = 0; (frames < 0 || f < frames) && !Application::quitRequested() && !world.quitRequested; ++f) {
            std::string why;
            // Actions run before the step, so input they set is in place for the same frame.
            if (!script.run(world, f, out, why)) {
                err << why << "\n";
                status = exitcode::unknownPath;
                break;
            }
            auto now = Clock::now();
            float real = std::chrono::duration<float>(now - last).count();
            last = now;
            // On the wall clock, a stall of 2 s advances the game by just 0.1 s, and the lower
            // bound keeps the delta above zero.
            world.frame(fixedStep ? fixedDt : std::clamp(real, 0.0001f, 0.1f));
            // A failed scene load ends a headless run with an error status, while a window keeps
            // running.
            if (headless && !world.scenes().lastErrors().empty()) {
                err << world.scenes().lastErrors().front() << "\n";
                status = exitcode::loadError;
                break;
            }
            if (o.profile) profile.add(world.lastFrameStats());
            // By now last holds the start of this frame, so the time spent includes the step
            // itself but not the script actions before it.
            paceFrame(last, headless);
        }
        // Dumps and the screenshot are skipped once something has failed, so the first error
        // decides the exit status. The profile below is printed either way.
        if (status == exitcode::ok) {
            for (auto& d : o.dumps) {
                std::string why;
                if (!dumpOne(world, d, out, why)) {
                    err << "--dump " << d << ": " << why << "\n";
                    status = exitcode::unknownPath;
                    break;
                }
            }
        }
        if (status == exitcode::ok && !o.screenshot.empty() && !saveScreenshot(o.screenshot)) {
            err << "--screenshot " << o.screenshot << ": no picture could be drawn (see the log)\n";
            status = exitcode::loadError;
        }
        if (o.profile)
            out << AutomationPath::line(profile.json());
        // Failures inside the loop break out instead of returning, so the world still gets this
        // notice before it is destroyed.
        world.notifyApplicationQuit();
    }
    PlayerPrefs::close();
    Log::setFile("");
    return status;
}

int Runner::checkContent(std::ostream& out, std::ostream& err) {
    setupContent();
    registerAllTypes();
    std::vector<std::string> problems;
    // This world has no subsystems; it serves to load and list the scene registry.
    World world;
    std::string table = Resources::findFile("scenes/scenes.json");
    if (table.empty() || !world.scenes().loadRegistry(table)) {
        err << "scene table content/scenes/scenes.json is missing or broken\n";
        return exitcode::loadError;
    }
    auto checkFile = [&](const std::string& rel) {
        std::string path = Resources::findFile(rel);
        if (path.empty()) {
            problems.push_back(rel + ": file not found");
            return;
        }
        std::ifstream in(path);
        // With exceptions turned off, a syntax error gives a discarded value. The broken file
        // becomes one problem in the list and the remaining files are still checked.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) {
            problems.push_back(rel + ": not valid JSON");
            return;
        }
        for (auto& p : SceneLoader::check(doc, rel))
            problems.push_back(p);
    };
    size_t files = 0;
    for (auto& e : world.scenes().registry()) {
        checkFile("scenes/" + e.file);
        // Counts files that were asked for, including those that are missing or broken.
        ++files;
    }
    for (auto& t : Resources::templateNames()) {
        checkFile("templates/" + t + ".json");
        ++files;
    }
    for (auto& p : problems)
        err << p << "\n";
    out << "check-content: " << files << " files, " << problems.size() << " problems\n";
    return problems.empty() ? exitcode::ok : exitcode::loadError;
}

} // namespace engine

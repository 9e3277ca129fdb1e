#pragma once
// The command line of `sideslip` (see design.md, Automation CLI).

#include <string>
#include <vector>

namespace engine {

struct RunOptions {
    bool headless = false;
    std::string dataDir;
    int scene = 0;
    int frames = -1;  // -1: until quit (window) or a default count (headless)
    float dt = -1.0f; // fixed frame delta; default 1/60 headless, real time in a window
    bool seedSet = false;
    unsigned seed = 0;
    std::string script;
    std::string screenshot;
    std::vector<std::string> dumps;
    std::string logFile;
    bool profile = false;
    int width = 1280, height = 720;

    // Parses argv (without the program name); false with a one-line reason on bad usage.
    bool parse(const std::vector<std::string>& args, std::string& error);
};

} // namespace engine

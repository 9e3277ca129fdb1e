/*
 * Fills a RunOptions from the command-line words in one pass from left to right, stopping with a
 * reason at the first word it cannot accept. Repeating an option with a value replaces the earlier
 * value, except for --dump, which collects a list.
 */
#include "app/RunOptions.h"

#include <cstdlib>

namespace engine {
namespace {
// Accepts text only if strtol consumes all of it: "12" passes, while "12x" fails because end stops
// at the x. Empty text is refused first, since it would otherwise pass as 0.
bool toInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}
bool toFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0';
}
} // namespace

bool RunOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word, whatever it looks like, and advances i so that the loop does not
        // read it again as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--headless")
            headless = true;
        else if (a == "--profile")
            profile = true;
        else if (a == "--data-dir") {
            if (!value(dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (!toInt(v, n) || n < 0) return error = "--scene takes a build index", false;
            scene = static_cast<int>(n);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!toInt(v, n) || n < 0) return error = "--frames takes a count", false;
            frames = static_cast<int>(n);
        } else if (a == "--dt") {
            if (!value(v)) return false;
            // Written as !(dt > 0) rather than dt <= 0 so that "nan", which strtof accepts, is
            // refused too.
            if (!toFloat(v, dt) || !(dt > 0.0f) || dt > 1.0f)
                return error = "--dt takes seconds (0 < dt <= 1)", false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!toInt(v, n)) return error = "--seed takes a number", false;
            seed = static_cast<unsigned>(n);
            // Tells an explicit --seed 0 apart from no seed at all.
            seedSet = true;
        } else if (a == "--script") {
            if (!value(script)) return false;
        } else if (a == "--screenshot") {
            if (!value(screenshot)) return false;
        } else if (a == "--dump") {
            if (!value(v)) return false;
            dumps.push_back(v);
        } else if (a == "--log") {
            if (!value(logFile)) return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

} // namespace engine

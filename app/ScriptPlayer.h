#pragma once
// The --script file: a list of actions, each at a frame number (frames count from 0 after the
// start scene loads).

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

class World;

struct ScriptAction {
    int frame = 0;
    std::string kind; // key, click, call, set, pointer, axis, dump, load, text
    nlohmann::json spec;
};

class ScriptPlayer {
public:
    // Reads and validates a script; false with a one-line reason when it is malformed.
    bool parse(const nlohmann::json& doc, std::string& error);
    bool loadFile(const std::string& path, std::string& error);

    // Runs the actions of `frame`, before that frame is stepped. False (with a reason) when an
    // action names something that does not exist.
    bool run(World& world, int frame, std::ostream& out, std::string& error);
    int lastFrame() const;
    bool empty() const { return actions_.empty(); }
    // Completes the open on-screen keyboard with text (done or cancelled); set by the runner.
    std::function<bool(const std::string& text, bool done, std::string& error)> textHandler;

private:
    bool runOne(World& world, const ScriptAction& a, std::ostream& out, std::string& error);
    std::multimap<int, ScriptAction> actions_;
};

} // namespace engine

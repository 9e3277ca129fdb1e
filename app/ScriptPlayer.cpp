/*
 * Loads a JSON list of timed actions and plays them against a world, frame by frame. loadFile
 * reads the file and parse checks each action's shape, storing it in a multimap keyed by frame;
 * run then looks up one frame and hands its actions to runOne. Since parse has already checked the
 * type of each action's main value, runOne converts it without testing again. Object paths are
 * resolved at play time, because their objects may not exist when the script is loaded.
 */
#include "app/ScriptPlayer.h"

#include <cmath>
#include <fstream>

#include "app/AutomationPath.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {
// Each name is also the JSON key that holds the action's main value. A new kind needs an entry
// here, a check in parse if its value is not a string, and a branch in runOne; without the branch
// the action would do nothing and still count as a success.
const char* kinds[] = {"key", "click", "call", "set", "pointer", "axis", "dump", "load", "text"};
}

bool ScriptPlayer::loadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "script " + path + " cannot be read";
        return false;
    }
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "script " + path + " is not valid JSON";
        return false;
    }
    if (!parse(doc, error)) {
        error = "script " + path + ": " + error;
        return false;
    }
    return true;
}

bool ScriptPlayer::parse(const nlohmann::json& doc, std::string& error) {
    // Loading again replaces the earlier actions instead of adding to them.
    actions_.clear();
    if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array()) {
        error = "expected {\"actions\": [...]}";
        return false;
    }
    size_t i = 0;
    for (auto& a : doc["actions"]) {
        std::string at = "action " + std::to_string(i++);
        // The type tests come before get<int>() so that a malformed action gives an error message,
        // not an exception. A frame written as 2.0 is a float in JSON terms and is refused.
        if (!a.is_object() || !a.contains("frame") || !a["frame"].is_number_integer() ||
            a["frame"].get<int>() < 0) {
            error = at + ": needs a \"frame\" number of 0 or more";
            return false;
        }
        std::string kind;
        for (const char* k : kinds)
            if (a.contains(k)) {
                // The loop goes on after a match in order to catch a second one: an action with
                // both "key" and "click" is refused, as it would be unclear which to run.
                if (!kind.empty()) {
                    error = at + ": has both \"" + kind + "\" and \"" + k + "\"";
                    return false;
                }
                kind = k;
            }
        if (kind.empty()) {
            error = at + ": names no action (key, click, call, set, pointer, axis, dump, load, text)";
            return false;
        }
        // The document is const, where operator[] requires the key to exist; the search above has
        // made sure that it does.
        const auto& v = a[kind];
        bool ok = true;
        // Key names are looked up at load time, so a misspelt one fails before the game starts.
        if (kind == "key")
            ok = v.is_string() && keyCodeFromName(v.get<std::string>()) != KeyCode::None;
        else if (kind == "pointer")
            ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
        else if (kind == "load")
            ok = v.is_number_integer();
        else if (kind == "set")
            ok = v.is_string() && a.contains("value");
        else if (kind == "axis")
            ok = v.is_string() && a.contains("value") && a["value"].is_number();
        else if (kind == "text")
            ok = v.is_string();
        else
            ok = v.is_string();
        if (!ok) {
            error = at + ": bad \"" + kind + "\" action " + a.dump();
            return false;
        }
        // A multimap keeps entries with equal keys in the order they were inserted, so actions of
        // the same frame run in file order.
        actions_.insert({a["frame"].get<int>(), ScriptAction{a["frame"].get<int>(), kind, a}});
    }
    return true;
}

int ScriptPlayer::lastFrame() const {
    // The map is sorted by frame, so its last key is the highest frame whatever the order in the
    // file. With no actions, -1 makes the runner's lastFrame() + 1 come to 0.
    return actions_.empty() ? -1 : actions_.rbegin()->first;
}

bool ScriptPlayer::run(World& world, int frame, std::ostream& out, std::string& error) {
    auto range = actions_.equal_range(frame);
    // The first failure ends the frame's list, and later actions of that frame do not run.
    for (auto it = range.first; it != range.second; ++it)
        if (!runOne(world, it->second, out, error)) return false;
    return true;
}

bool ScriptPlayer::runOne(World& world, const ScriptAction& a, std::ostream& out, std::string& error) {
    const auto& s = a.spec;
    const auto& v = s[a.kind];
    std::string where = "script frame " + std::to_string(a.frame) + ": ";
    std::string err;
    bool ok = true;
    if (a.kind == "key") {
        // Without "down" the key is pressed; releasing it takes an action with "down": false.
        Input::setKey(keyCodeFromName(v.get<std::string>()), s.value("down", true));
    } else if (a.kind == "pointer") {
        Input::setMousePosition({v[0].get<float>(), v[1].get<float>()});
        // Without "down" the pointer just moves and the button keeps its state.
        if (s.contains("down")) Input::setMouseButton(0, s["down"].get<bool>());
    } else if (a.kind == "axis") {
        Input::setAxisOverride(v.get<std::string>(), s["value"].is_null() ? NAN : s["value"].get<float>());
    } else if (a.kind == "click") {
        ok = AutomationPath::click(world, v.get<std::string>(), err);
    } else if (a.kind == "call") {
        ok = AutomationPath::call(world, v.get<std::string>(), err);
    } else if (a.kind == "set") {
        ok = AutomationPath::write(world, v.get<std::string>(), s["value"], err);
    } else if (a.kind == "dump") {
        nlohmann::json value;
        ok = AutomationPath::read(world, v.get<std::string>(), value, err);
        if (ok)
            out << AutomationPath::line(
                {{"dump", v.get<std::string>()}, {"frame", a.frame}, {"value", value}});
    } else if (a.kind == "load") {
        ok = world.scenes().loadScene(v.get<int>());
        if (!ok) err = "scene " + std::to_string(v.get<int>()) + " is not in the build";
    } else if (a.kind == "text") {
        // Failure is assumed first, so this message stands when no handler is installed. A handler
        // decides the result itself and may replace the text.
        ok = false;
        err = "no on-screen keyboard is open";
        if (textHandler) ok = textHandler(v.get<std::string>(), s.value("done", true), err);
    }
    if (!ok) error = where + err;
    return ok;
}

} // namespace engine

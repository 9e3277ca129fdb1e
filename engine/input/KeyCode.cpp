/*
 * Converts between KeyCode values and their names using one table, built on first use and shared
 * by both directions. Letters, digits, function keys and joystick buttons are generated by
 * counting up from the first code of each group.
 */
#include "engine/input/KeyCode.h"

#include <map>

namespace engine {
namespace {
const std::map<std::string, KeyCode>& names() {
    static const std::map<std::string, KeyCode> m = [] {
        std::map<std::string, KeyCode> n = {
            {"None", KeyCode::None},
            {"Backspace", KeyCode::Backspace},
            {"Tab", KeyCode::Tab},
            {"Return", KeyCode::Return},
            {"Escape", KeyCode::Escape},
            {"Space", KeyCode::Space},
            {"Delete", KeyCode::Delete},
            {"UpArrow", KeyCode::UpArrow},
            {"DownArrow", KeyCode::DownArrow},
            {"RightArrow", KeyCode::RightArrow},
            {"LeftArrow", KeyCode::LeftArrow},
            {"RightShift", KeyCode::RightShift},
            {"LeftShift", KeyCode::LeftShift},
            {"RightControl", KeyCode::RightControl},
            {"LeftControl", KeyCode::LeftControl},
            {"RightAlt", KeyCode::RightAlt},
            {"LeftAlt", KeyCode::LeftAlt},
            {"Mouse0", KeyCode::Mouse0},
            {"Mouse1", KeyCode::Mouse1},
            {"Mouse2", KeyCode::Mouse2},
        };
        // Needs the codes A to Z to be consecutive: i = 2 stores "C" with the code A + 2. The
        // loops below need the same of their groups.
        for (int i = 0; i < 26; ++i)
            n[std::string(1, static_cast<char>('A' + i))] =
                static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i);
        for (int i = 0; i < 10; ++i)
            n["Alpha" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
        for (int i = 0; i < 12; ++i)
            // Appending rather than "F" + string: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
            n[std::string("F").append(std::to_string(i + 1))] =
                static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i);
        for (int i = 0; i < 20; ++i)
            n["JoystickButton" + std::to_string(i)] =
                static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i);
        return n;
    }();
    return m;
}
} // namespace

// The match is exact and case-sensitive; an unknown name gives None, just as "None" itself does.
KeyCode keyCodeFromName(const std::string& name) {
    auto it = names().find(name);
    return it == names().end() ? KeyCode::None : it->second;
}

KeyCode joystickButton(int n) {
    // Input::setJoystickButton relies on None for numbers outside 0 to 19 to drop them.
    if (n < 0 || n > 19) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n);
}

std::string keyCodeName(KeyCode k) {
    // A linear search, since the map is keyed by name. A code without an entry reads "None".
    for (auto& [n, c] : names())
        if (c == k) return n;
    return "None";
}

} // namespace engine

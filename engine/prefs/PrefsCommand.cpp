/*
 * Carries out one preference command given as a list of words and returns an exit code. The word
 * count and, for a new value, its type and number are checked first; only then is a local
 * PrefStore opened on the path that PlayerPrefs gives. Listing, reading and deleting return from
 * their own branches, which leaves setting for the end. Results go to out and messages to err; 2
 * stands for a wrong call, 1 for a store or key failure, 0 for success.
 */
#include "engine/prefs/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"

namespace engine {
namespace {

constexpr const char* kUsage =
    "usage: sideslip prefs list | get KEY | set KEY int|float|string VALUE | delete KEY";

// from_chars takes no leading '+', but people type one.
std::string_view withoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" and a lone "+" are kept whole, so from_chars rejects them.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

template <typename T> std::errc parseNumber(std::string_view text, T& value) {
    text = withoutPlus(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "12abc" gives 12 with end at the 'a',
    // so leftover text has to be turned into an error here.
    if (ec == std::errc() && end != text.data() + text.size()) return std::errc::invalid_argument;
    return ec;
}

std::string formatValue(const PrefStore& store, const std::string& key, PrefStore::Type type) {
    switch (type) {
    case PrefStore::Type::Int:
        return std::to_string(store.getInt(key));
    case PrefStore::Type::Float: {
        char buf[32];
        // Writes the shortest text that reads back as the same float, so 0.1f prints as 0.1.
        auto end = std::to_chars(buf, buf + sizeof buf, store.getFloat(key)).ptr;
        return std::string(buf, end);
    }
    case PrefStore::Type::String:
        return store.getString(key);
    }
    return {};
}

int usage(std::ostream& err, const std::string& reason) {
    err << "prefs: " << reason << "\n" << kUsage << "\n";
    return 2;
}

} // namespace

int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                    std::ostream& err) {
    if (args.empty()) return usage(err, "missing command");
    const std::string& command = args[0];
    // Counts the command word itself, so "set" needs 4 words and the message below reports 3
    // arguments. Zero marks an unknown command.
    const size_t expected = command == "list"                         ? 1
                            : command == "get" || command == "delete" ? 2
                            : command == "set"                        ? 4
                                                                      : 0;
    if (expected == 0) return usage(err, "unknown command '" + command + "'");
    if (args.size() != expected)
        return usage(err, "'" + command + "' takes " + std::to_string(expected - 1) + " argument(s)");

    // Check a new value before the store is touched, so a typo never creates or changes a file.
    std::optional<PrefStore::Type> type;
    std::int32_t intValue = 0;
    float floatValue = 0.f;
    if (command == "set") {
        type = PrefStore::parseType(args[2]);
        if (!type) {
            err << "prefs: unknown type '" << args[2] << "' (use int, float or string)\n";
            return 2;
        }
        const std::string& text = args[3];
        if (*type == PrefStore::Type::Int) {
            std::errc ec = parseNumber(text, intValue);
            if (ec == std::errc::result_out_of_range) {
                err << "prefs: '" << text << "' is out of range for a 32-bit int\n";
                return 2;
            }
            if (ec != std::errc()) {
                err << "prefs: '" << text << "' is not an int\n";
                return 2;
            }
        } else if (*type == PrefStore::Type::Float) {
            std::errc ec = parseNumber(text, floatValue);
            // from_chars accepts the words "inf" and "nan" as floats, so they are refused by hand,
            // here and below; a number such as 1e50 already comes back as out of range.
            if (ec == std::errc::result_out_of_range || (ec == std::errc() && std::isinf(floatValue))) {
                err << "prefs: '" << text << "' is out of range for a 32-bit float\n";
                return 2;
            }
            if (ec != std::errc() || std::isnan(floatValue)) {
                err << "prefs: '" << text << "' is not a float\n";
                return 2;
            }
        }
    }

    PrefStore store;
    const std::string path = PlayerPrefs::storePath(dataDir);
    // The store would still work in memory after a failure, but a change made there would vanish
    // on exit, so the command stops.
    if (!store.open(path)) {
        err << "prefs: cannot open the store " << path << "\n";
        return 1;
    }

    if (command == "list") {
        for (const std::string& key : store.keys()) {
            // The key was just listed and nothing else uses this local store, so typeOf has a
            // value to dereference.
            auto keyType = *store.typeOf(key);
            out << key << ' ' << PrefStore::typeName(keyType) << ' ' << formatValue(store, key, keyType)
                << '\n';
        }
        return 0;
    }

    const std::string& key = args[1];
    if (command == "get" || command == "delete") {
        // deleteKey also succeeds for a key that is not there, so the missing key has to be caught
        // beforehand.
        auto keyType = store.typeOf(key);
        if (!keyType) {
            err << "prefs: no key '" << key << "'\n";
            return 1;
        }
        if (command == "get") {
            out << formatValue(store, key, *keyType) << '\n';
            return 0;
        }
        if (!store.deleteKey(key)) {
            err << "prefs: could not delete '" << key << "'\n";
            return 1;
        }
        return 0;
    }

    // Only "set" gets this far, so type holds a value and the matching number is parsed; a string
    // is saved as typed.
    bool saved = *type == PrefStore::Type::Int     ? store.setInt(key, intValue)
                 : *type == PrefStore::Type::Float ? store.setFloat(key, floatValue)
                                                   : store.setString(key, args[3]);
    if (!saved) {
        err << "prefs: could not save '" << key << "'\n";
        return 1;
    }
    return 0;
}

} // namespace engine

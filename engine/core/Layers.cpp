/*
 * Keeps one table of 32 layer names and a list of tags for the whole program, and answers lookups
 * between names, numbers and bit masks from it. The table starts with built-in values and is
 * replaced as a whole by load() or setDefaults().
 */
#include "engine/core/Layers.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct LayerTable {
    std::array<std::string, 32> names;
    std::vector<std::string> tags;
};

// The engine's built-in layers and tags, used until the project table is read.
LayerTable defaultTable() {
    LayerTable d;
    d.names[0] = "Default";
    d.names[1] = "TransparentFX";
    d.names[2] = "Ignore Raycast";
    d.names[4] = "Water";
    d.names[5] = "UI";
    d.tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    return d;
}

LayerTable& table() {
    static LayerTable t = defaultTable();
    return t;
}
} // namespace

void Layers::setDefaults() {
    table() = defaultTable();
}

bool Layers::load(const std::string& path) {
    std::ifstream in(path);
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object() || !doc.contains("layers") ||
        !doc["layers"].is_object()) {
        Log::error("Project table " + path + " is missing or broken; using the default layers and tags");
        return false;
    }
    // Filled on the side and moved in at the end, so a bad entry leaves the table in use
    // unchanged. It starts empty: layers the file leaves out have no name, even those with a
    // built-in one.
    LayerTable t;
    for (auto it = doc["layers"].begin(); it != doc["layers"].end(); ++it) {
        int i = -1;
        try {
            // A key such as "abc" throws and leaves i at -1, so the range test below refuses it
            // along with numbers past 31.
            i = std::stoi(it.key());
        } catch (...) {
        }
        if (i < 0 || i > 31 || !it.value().is_string()) {
            Log::error("Project table " + path + ": bad layer entry \"" + it.key() + "\"");
            return false;
        }
        t.names[i] = it.value().get<std::string>();
    }
    if (doc.contains("tags") && doc["tags"].is_array())
        for (auto& tag : doc["tags"])
            if (tag.is_string()) t.tags.push_back(tag.get<std::string>());
    // New objects start with the tag Untagged, so the list must hold it whatever the file says.
    if (std::find(t.tags.begin(), t.tags.end(), "Untagged") == t.tags.end())
        t.tags.insert(t.tags.begin(), "Untagged");
    table() = std::move(t);
    return true;
}

const std::string& Layers::layerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < 32 ? table().names[layer] : none;
}

int Layers::nameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
    // slot 3 in the default table.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (table().names[i] == name) return i;
    return -1;
}

int Layers::getMask(std::initializer_list<const char*> names) {
    int mask = 0;
    // With the default table, Default and Water set bits 0 and 4, giving 1 + 16 = 17. Unknown
    // names add nothing.
    for (const char* n : names) {
        int l = nameToLayer(n);
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

bool Layers::isTag(const std::string& tag) {
    for (auto& t : table().tags)
        if (t == tag) return true;
    return false;
}

// The reference points into the live table, so its contents change with the next successful load()
// or setDefaults().
const std::vector<std::string>& Layers::tags() {
    return table().tags;
}

} // namespace engine

#pragma once
// The project's 32 named layers and its tags (content/project.json).

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class Layers {
public:
    // Reads {"layers": {"0": "Default", ...}, "tags": [...]}; false with a log line when broken.
    static bool load(const std::string& path);
    static void setDefaults();
    static const std::string& layerToName(int layer);
    // -1 when no layer has that name.
    static int nameToLayer(const std::string& name);
    static int getMask(std::initializer_list<const char*> names);
    static bool isTag(const std::string& tag);
    static const std::vector<std::string>& tags();

    static constexpr int IgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast": what ray casts hit unless told otherwise.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
};

} // namespace engine

/*
 * Looks up how a shader name is drawn, from a table built once on first use and constant after
 * that. find() returns references into that table, so they outlive the call and can be read
 * without a lock. Names match exactly, including case.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace engine {
namespace {

const std::map<std::string, Shader>& table() {
    static const std::map<std::string, Shader> t = [] {
        std::map<std::string, Shader> m;
        auto add = [&m](std::initializer_list<const char*> names, bool lit, BlendMode blend, int queue) {
            // Each alias is a full entry under its own name, so find("Standard").name is
            // "Standard".
            for (const char* n : names)
                m[n] = Shader{n, lit, blend, queue};
        };
        add({"Lit", "Standard", "Diffuse", "Legacy Shaders/Diffuse"}, true, BlendMode::Opaque, 2000);
        add({"Unlit", "Unlit/Color", "Unlit/Texture"}, false, BlendMode::Opaque, 2000);
        add({"Transparent", "Legacy Shaders/Transparent/Diffuse"}, true, BlendMode::Alpha, 3000);
        add({"Unlit/Transparent", "Sprites/Default", "Particles/Alpha"}, false, BlendMode::Alpha, 3000);
        add({"Particles/Additive"}, false, BlendMode::Additive, 3000);
        return m;
    }();
    return t;
}

} // namespace

bool Shader::exists(const std::string& name) {
    return table().count(name) > 0;
}

const Shader& Shader::find(const std::string& name) {
    auto it = table().find(name);
    if (it != table().end()) return it->second;
    static std::mutex mutex;
    static std::set<std::string> warned;
    {
        // Unlike the table, the set of warned names keeps changing, so it needs the lock.
        std::lock_guard<std::mutex> lock(mutex);
        if (warned.insert(name).second) Log::warning("Unknown shader \"" + name + "\"; drawing it as Lit");
    }
    // The result's name is "Lit", not the name asked for.
    return table().at("Lit");
}

} // namespace engine

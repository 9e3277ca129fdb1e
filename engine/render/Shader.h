#pragma once
// The built-in shaders a material can name, and how each draws. Names are the usual engine ones so
// content reads naturally: "Lit" (alias "Standard", "Diffuse"), "Unlit" ("Unlit/Color",
// "Unlit/Texture"), "Transparent" (lit, alpha-blended; "Legacy Shaders/Transparent/Diffuse"),
// "Unlit/Transparent", "Sprites/Default", "Particles/Alpha" and "Particles/Additive".
// An unknown name draws as "Lit" and is logged once.

#include <string>

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

class Shader {
public:
    std::string name;
    bool lit = true;
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000; // 2000 opaque geometry, 3000 transparent

    static const Shader& find(const std::string& name);
    static bool exists(const std::string& name);
};

} // namespace engine

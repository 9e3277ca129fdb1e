#pragma once
// Livery textures for tests: seeded noise (it compresses badly, so a modest size already needs the
// chunked form) and flat colours.

#include <cstdint>
#include <memory>

#include "engine/render/Texture2D.h"

namespace game::test {

inline std::shared_ptr<engine::Texture2D> noiseTexture(int w, int h, uint32_t seed) {
    auto tex = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24);
    uint32_t s = seed * 2654435761u + 1;
    for (auto& p : tex->mutablePixels()) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        p = engine::Color32(s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, 255);
    }
    tex->Apply();
    return tex;
}

inline std::shared_ptr<engine::Texture2D> flatTexture(int w, int h, engine::Color32 c) {
    auto tex = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24);
    tex->Fill(c);
    tex->Apply();
    return tex;
}

} // namespace game::test

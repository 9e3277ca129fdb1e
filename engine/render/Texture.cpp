#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

Texture::~Texture() = default;

uint64_t Texture::nextUid() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// A copy shares no GPU copy: it uploads its own when first drawn.
Texture::Texture(const Texture& other)
    : Asset(other), filterMode(other.filterMode), wrapMode(other.wrapMode), width_(other.width_),
      height_(other.height_), version_(1) {}

} // namespace engine

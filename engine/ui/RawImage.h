#pragma once
// A texture drawn straight into its rectangle, showing the part of it given by uvRect (render
// targets, downloaded advert pictures, anything that is not a sprite).

#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1}; // texture coordinates shown: x, y (v = 0 at the bottom), width, height

    void populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const override;
};

} // namespace engine

/*
 * Keeps enabled lights in the render registry and picks the main directional one from it.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Light::~Light() {
    RenderRegistry::remove(this);
}

Vector3 Light::direction() const {
    return transform()->forward();
}

Light* Light::mainDirectional() {
    Light* best = nullptr;
    // The strict comparison keeps the earlier light on a tie: of intensities 1, 2, 2 the second
    // wins.
    for (Light* l : RenderRegistry::lights())
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
    return best;
}

void Light::onEnable() {
    RenderRegistry::add(this);
}
void Light::onDisable() {
    RenderRegistry::remove(this);
}

} // namespace engine

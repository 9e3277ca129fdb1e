/*
 * Keeps one ambient colour for the whole process, starting at dark grey, which reset() brings back
 * for every world.
 */
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
constexpr Color kDefaultAmbient{0.2f, 0.2f, 0.2f, 1.0f};
Color g_ambient = kDefaultAmbient;
} // namespace

Color RenderSettings::ambientLight() {
    return g_ambient;
}
void RenderSettings::setAmbientLight(Color c) {
    g_ambient = c;
}
void RenderSettings::reset() {
    g_ambient = kDefaultAmbient;
}

} // namespace engine

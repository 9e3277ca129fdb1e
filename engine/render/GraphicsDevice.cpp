/*
 * Holds the current device and the context epoch as process-wide state, falling back to the null
 * device when none is set.
 */
#include "engine/render/GraphicsDevice.h"

#include "engine/render/NullGraphicsDevice.h"

namespace engine {
namespace {
GraphicsDevice* g_device = nullptr;
uint32_t g_epoch = 0;
// Keeps counting across endEpoch(), so a new context does not match copies from the previous one.
uint32_t g_nextEpoch = 1;
} // namespace

GraphicsDevice& GraphicsDevice::current() {
    return g_device ? *g_device : NullGraphicsDevice::instance();
}
void GraphicsDevice::setCurrent(GraphicsDevice* device) {
    g_device = device;
}

uint32_t GraphicsDevice::liveEpoch() {
    return g_epoch;
}
uint32_t GraphicsDevice::beginEpoch() {
    return g_epoch = g_nextEpoch++;
}
void GraphicsDevice::endEpoch() {
    g_epoch = 0;
}

} // namespace engine

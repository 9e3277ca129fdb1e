/*
 * Hands out one shared device, built on the first instance() call.
 */
#include "engine/render/NullGraphicsDevice.h"

namespace engine {

NullGraphicsDevice& NullGraphicsDevice::instance() {
    static NullGraphicsDevice d;
    return d;
}

} // namespace engine

#include "app/Modules.h"

#include "app/RunOptions.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"

namespace engine {

void registerAllTypes() {
    registerCoreTypes();
    registerAudioTypes();
}

void createSubsystems(World& world, const RunOptions& options) {
    // Input first: everything later in the frame reads this frame's input.
    registerInputModule(world);
    registerAudioModule(world, Application::isHeadless());
}

} // namespace engine

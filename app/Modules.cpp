/*
 * Registers the reflected types of the modules, builds a world's services in a fixed order and
 * passes screenshot requests to the current renderer. registerAllTypes runs before a world is set
 * up, and createSubsystems then runs on the new world before a scene is loaded.
 */
#include "app/Modules.h"

#include "app/RunOptions.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/traffic/TrafficModule.h"
#include "packages/vehicle/VehicleModule.h"
#include "tools/gallery/GalleryModule.h"

namespace engine {

void registerAllTypes() {
    registerCoreTypes();
    registerAudioTypes();
    registerRenderTypes();
    registerPhysicsTypes();
    registerUiTypes();
    touchinput::registerTouchInputTypes();
    vehicle::registerVehicleTypes();
    traffic::registerTrafficTypes();
    game::registerGameTypes();
    gallery::registerGalleryTypes();
}

void createSubsystems(World& world, const RunOptions& options) {
    // The window pumps device events first; the input subsystem then rolls them into this frame.
    RenderSystem* renderer = createRenderer(world, Application::isHeadless(), options.width, options.height);
    // The renderer may end up headless even when a window was asked for. Its answer is stored
    // before audio and UI are created, because both take their mode from isHeadless().
    Application::setHeadless(renderer->headless());
    registerInputModule(world);
    createPhysicsSubsystem(world);
    registerAudioModule(world, Application::isHeadless());
    createUiSubsystem(world, Application::isHeadless());
}

bool saveScreenshot(const std::string& path) {
    // With no current renderer the result is false and nothing is written.
    RenderSystem* r = RenderSystem::current();
    return r && r->saveScreenshot(path);
}

} // namespace engine

#include "app/Modules.h"

#include "app/RunOptions.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Rolls the input edges over at the start of each frame.
class InputFrame : public Subsystem {
public:
    explicit InputFrame(World& w) : world_(w) {}
    void pollInput() override { Input::beginFrame(world_.time().unscaledDeltaTime); }

private:
    World& world_;
};

} // namespace

void registerAllTypes() {
    registerCoreTypes();
}

void createSubsystems(World& world, const RunOptions& options) {
    world.addSubsystem(std::make_shared<InputFrame>(world));
}

} // namespace engine

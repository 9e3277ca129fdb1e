#pragma once
// Takes input into the frame: polls the gamepad (window mode), follows the on-screen keyboard
// prompt with SDL text input, then rolls Input's frame edges and eases its axes.

#include <memory>

#include "engine/core/World.h"

namespace engine {

class SdlGamepad;

class InputSubsystem : public Subsystem {
public:
    explicit InputSubsystem(World& world);
    ~InputSubsystem() override;

    void pollInput() override;

private:
    void followPrompt();

    World& world_;
    std::unique_ptr<SdlGamepad> gamepad_;
    bool promptShown_ = false;
    bool textInputWasOn_ = false;
};

} // namespace engine

#pragma once
// What a lane vehicle does when something hits it.

namespace traffic {

enum class ActionWhenHit {
    NothingIgnoreCollisions = 0,
    StopBecomePhysical = 1,
    SmartAIDynamicallyRejoin = 2,
};

} // namespace traffic

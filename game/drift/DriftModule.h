#pragma once
// Registers the drift scorer and the pick-up and pop-up displays with reflection, and connects the
// vehicle package's wheel registration and collision hooks to the scorer. Safe to call again.

namespace game {

void registerDriftTypes();

} // namespace game

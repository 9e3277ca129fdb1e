#pragma once
// Registers every component type of the game (and of its advert services) with reflection:
// designer settings, public state, argument-free methods and static fields. Safe to call again.

namespace game {

void registerGameTypes();

} // namespace game

#pragma once
// Why a lane vehicle last had to hold back.

namespace traffic {

enum class BlockageReason {
    Player = 0,
    AI = 1,
    PlayerSiren = 2,
    None = 3,
};

} // namespace traffic

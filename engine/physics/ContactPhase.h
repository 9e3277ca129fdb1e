#pragma once

#include <cstdint>

namespace engine {

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// Why a pair's Exit was reported, per side. A Destroyed side has a stale handle and no owner left to
// call; a Disabled side still exists.
enum class PairEndCause : uint8_t { Separated, Disabled, Destroyed };

} // namespace engine

/*
 * Stateless helpers; DistanceFast needs no square root and reads long on diagonals: offsets of 3
 * and 4 give 7, not 5.
 */
#include "game/camera/Utilso.h"

#include <cmath>

#include "engine/core/Random.h"

namespace game {

float Utilso::DistanceFast(engine::Vector3 a, engine::Vector3 b) {
    return std::fabs(b.x - a.x) + std::fabs(b.z - a.z);
}

int Utilso::nbRandom(int max) {
    return engine::Random::range(0, max);
}

int Utilso::nbRandomSens() {
    return nbRandom(2) != 0 ? 1 : -1;
}

} // namespace game

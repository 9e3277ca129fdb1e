#pragma once
// The equipped weapons of the player profile, kept in static fields across scene loads.

#include "engine/core/Component.h"

namespace game {

class GameManager : public engine::Component {
public:
    static int prim; // index into the shop's primary list
    static int sec;
    static int mel;
    static bool randomEquip; // the player asked for random equipment

    // Writes the equipped weapons under "w1", "w2", "w3" and "randomEquip" (1 or 0).
    static void saveWeapons();
    // Reads them back, but only when "w1" exists; otherwise the statics keep their values.
    void loadWeapons();

    void awake() override;
};

} // namespace game

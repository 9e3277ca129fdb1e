#pragma once
// The player profile: the in-memory copy lives in the static fields below for the whole process
// (scene loads keep it); each Config component that is created reloads it from the preference
// store. Other code changes the statics directly and persists through save/saveStars or its own keys.

#include "engine/core/Component.h"

namespace game {

class Config : public engine::Component {
public:
    // Designer settings.
    bool deletePrefs = false; // development switch: wipe the whole store on creation
    bool setStars = false;    // seed the star balance with starsAdd before the stored one is read
    int starsAdd = 0;

    // In-memory profile; zero/false when the process starts.
    static int car;       // selected car, 0..12
    static float fuelNow; // seconds of driving left
    static float fuelMax; // a full tank, 120 s after the first load
    static int stars;
    static int w1count; // weapons bought in the primary, secondary and melee classes
    static int w2count;
    static int w3count;
    static bool isWeapons;  // closing the weapons shop opens the story panel
    static int loadingIcon; // next loading-screen picture
    static int difficult;   // 0 easy, 1 normal, 2 hard, 3 impossible
    static bool isMan;      // the male driver was chosen
    static bool isGarage;   // the menu is entered from a drive through the garage button
    static int SelectedMap; // build index of the map the loading scene loads (3 or 5)
    static bool personSkip; // the consent screen was passed in this process
    static int credits;     // coins earned outside a drive, not yet in the stored balance

    // Adds the pending credits to the stored coin balance and clears them.
    static void save();
    static void saveStars();
    // A stored star balance replaces the in-memory one; without one it is kept.
    static void loadStars();

    // Loads the profile.
    void awake() override;
};

} // namespace game

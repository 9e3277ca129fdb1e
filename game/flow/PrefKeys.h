#pragma once
// Every preference-store key the game uses, in one place, so the whole persisted state of a player
// can be read here. Each value lives under its own key and is written the moment it changes.
// "Presence" keys are written as the integer 1 and only tested with HasKey. A key that is absent
// reads as 0, 0.0 or "" unless its line says otherwise.

#include <string>

namespace game {

struct PrefKeys {
    // --- Player profile ---
    static constexpr const char* coins = "coins";     // int; absent: 0, the coin label keeps its scene text
    static constexpr const char* stars = "stars";     // int; absent: the in-memory balance is kept
    static constexpr const char* fuel = "fuel";       // float, seconds of driving; absent: a full tank
    static constexpr const char* w1count = "w1count"; // int, weapons bought per class; absent: 1
    static constexpr const char* w2count = "w2count";
    static constexpr const char* w3count = "w3count";
    // Equipped weapons; all four are read only when "w1" exists.
    static constexpr const char* w1 = "w1";                   // int, primary
    static constexpr const char* w2 = "w2";                   // int, secondary
    static constexpr const char* w3 = "w3";                   // int, melee
    static constexpr const char* randomEquip = "randomEquip"; // int; only 1 means true
    // Presence: weapon n of class 1..3 is bought ("w1buy3").
    static std::string weaponBought(int weaponClass, int n) {
        return "w" + std::to_string(weaponClass) + "buy" + std::to_string(n);
    }
    // Presence: car n is unlocked ("unlockcar4"); absent: locked unless the scene unlocks it.
    static std::string unlockCar(int n) { return "unlockcar" + std::to_string(n); }
    static constexpr const char* person = "person"; // string: "1" consent screen still due, "0" accepted
    static constexpr const char* story = "story";   // int, 0 once the story was read to the end
    static constexpr const char* highscore = "highscore"; // float; absent: the label keeps its scene text
    static constexpr const char* Controls = "Controls";   // int, touch steering: 1 tilt, else buttons

    // --- Liveries ---
    static constexpr const char* update1 = "update1"; // presence: the one-time wipe has been done
    static std::string carSaved(int n) { return "car" + std::to_string(n) + "save"; }        // presence
    static std::string carLivery(int n) { return "car" + std::to_string(n); }                // string
    static std::string carLiveryCount(int n) { return "car" + std::to_string(n) + "count"; } // int
    static std::string carLiveryChunk(int n, int k) {
        return "car" + std::to_string(n) + "n" + std::to_string(k); // string
    }

    // --- Advertising ---
    static constexpr const char* admob_test_mode = "admob_test_mode";                 // int
    static constexpr const char* personalisation_granted = "personalisation_granted"; // int
    static constexpr const char* mature_user = "mature_user";                         // int

    // --- Cross-promotion and store links ---
    static constexpr const char* IASTotalGamesLogged = "IASTotalGamesLogged"; // int
    static constexpr const char* IASAdvertData = "IASAdvertData";             // string, cached feed
    static constexpr const char* ios_rate_url = "ios_rate_url";               // string

    // --- Analytics and messaging ---
    static constexpr const char* firebase_user_id = "firebase_user_id"; // string; absent: a new id is made
    static constexpr const char* firebase_messaging_state_main = "firebase_messaging_state_main"; // int
    static std::string messagingTopic(const std::string& topic) {
        return "firebase_messaging_state_" + topic; // int, 1 when subscribed
    }
};

} // namespace game

/*
 * Moves the player profile between static fields and the preference store. Creation loads it in an
 * order that matters: weapon counts, optional wipe, stars, then fuel. Coins are held as pending
 * credits until save merges them into the stored balance.
 */
#include "game/flow/Config.h"

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/PrefKeys.h"

namespace game {

using engine::PlayerPrefs;

int Config::car;
float Config::fuelNow;
float Config::fuelMax;
int Config::stars;
int Config::w1count;
int Config::w2count;
int Config::w3count;
bool Config::isWeapons;
int Config::loadingIcon;
int Config::difficult;
bool Config::isMan;
bool Config::isGarage;
int Config::SelectedMap;
bool Config::personSkip;
int Config::credits;

void Config::save() {
    // With 1000 coins stored and 200 pending, 1200 is written; zeroing the pending amount keeps a
    // second call from adding it again.
    credits += PlayerPrefs::GetInt(PrefKeys::coins);
    PlayerPrefs::SetInt(PrefKeys::coins, credits);
    credits = 0;
}

void Config::saveStars() {
    PlayerPrefs::SetInt(PrefKeys::stars, stars);
}

void Config::loadStars() {
    if (PlayerPrefs::HasKey(PrefKeys::stars)) stars = PlayerPrefs::GetInt(PrefKeys::stars);
}

void Config::awake() {
    engine::Application::setSleepTimeout(engine::Application::NeverSleep);

    w1count = PlayerPrefs::HasKey(PrefKeys::w1count) ? PlayerPrefs::GetInt(PrefKeys::w1count) : 1;
    w2count = PlayerPrefs::HasKey(PrefKeys::w2count) ? PlayerPrefs::GetInt(PrefKeys::w2count) : 1;
    w3count = PlayerPrefs::HasKey(PrefKeys::w3count) ? PlayerPrefs::GetInt(PrefKeys::w3count) : 1;

    // The counts read above stay in memory for this run even though the store is now empty.
    if (deletePrefs) PlayerPrefs::DeleteAll();

    // The seed goes first, so a stored balance overrides it; after a wipe the seed stands.
    if (setStars) stars = starsAdd;
    loadStars();

    // Set before fuelNow, which falls back to it when no fuel is stored.
    fuelMax = 120.0f;
    fuelNow = PlayerPrefs::HasKey(PrefKeys::fuel) ? PlayerPrefs::GetFloat(PrefKeys::fuel) : fuelMax;
}

} // namespace game

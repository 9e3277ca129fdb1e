/*
 * Copies the equipped weapon choices between static fields and the preference store. Creation
 * loads them; nothing is written until saveWeapons is called.
 */
#include "game/flow/GameManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/PrefKeys.h"

namespace game {

using engine::PlayerPrefs;

int GameManager::prim;
int GameManager::sec;
int GameManager::mel;
bool GameManager::randomEquip;

void GameManager::saveWeapons() {
    PlayerPrefs::SetInt(PrefKeys::w1, prim);
    PlayerPrefs::SetInt(PrefKeys::w2, sec);
    PlayerPrefs::SetInt(PrefKeys::w3, mel);
    PlayerPrefs::SetInt(PrefKeys::randomEquip, randomEquip ? 1 : 0);
}

void GameManager::loadWeapons() {
    // This one key stands for the whole set, since saveWeapons writes all four together.
    if (!PlayerPrefs::HasKey(PrefKeys::w1)) return;
    prim = PlayerPrefs::GetInt(PrefKeys::w1);
    sec = PlayerPrefs::GetInt(PrefKeys::w2);
    mel = PlayerPrefs::GetInt(PrefKeys::w3);
    randomEquip = PlayerPrefs::GetInt(PrefKeys::randomEquip) == 1;
}

void GameManager::awake() {
    loadWeapons();
}

} // namespace game

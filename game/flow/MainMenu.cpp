/*
 * Runs the menu by switching panels and cameras and by recording the player's choices in Config's
 * static fields, where they outlast the scene. Both map buttons go through startMap and end in the
 * loading scene, but by different routes: the first runs a coroutine that waits for an advert, the
 * second sets goLoad and lets update count down. Free coins arrive separately, through a reward
 * event that is subscribed to only while the component is enabled.
 */
#include "game/flow/MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/flow/Config.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/sfxPlay.h"
#include "packages/touchinput/VirtualInput.h"
#include "services/ads/AdMob_Manager.h"
#include "services/ads/IAS_Manager.h"
#include "services/ads/RatingPopupManager.h"

namespace game {

using services::AdMob_Manager;
using services::IAS_Manager;
using services::IASAdSize;

engine::Ref<MainMenu> MainMenu::instance;
bool MainMenu::goLoad;

namespace {
constexpr int loadingScene = 2;
constexpr int firstMap = 3;
constexpr int secondMap = 5;
constexpr int freeCoins = 5000;
constexpr double entryAdWait = 3.0; // real seconds the first map waits for its interstitial
} // namespace

void MainMenu::awake() {
    instance = this;
    // Controls of the showroom walk or of a drive may have left these held; the menu starts clean.
    for (const char* axis : {"Analog X", "Analog Y", "Horizontal", "Vertical"})
        touchinput::VirtualInput::unregisterAxis(axis);
    for (const char* button : {"Jump", "Sprint"})
        touchinput::VirtualInput::unregisterButton(button);
    // The listener's pause flag is static, so a pause set before this scene loaded would otherwise
    // keep the menu silent.
    engine::AudioListener::pause = false;
    // Back from a drive through the garage button: straight to the driver selection.
    if (Config::isGarage) selectPers();
}

void MainMenu::onEnable() {
    // The callback captures this, so the connection must not outlive the component's enabled time;
    // onDisable drops it.
    rewardConnection_ =
        AdMob_Manager::OnRewardAdRewarded.subscribe([this](const services::Reward&) { finsihRewardedAd(); });
}

void MainMenu::onDisable() {
    rewardConnection_.disconnect();
}

void MainMenu::update() {
    if (!goLoad) return;
    if (waitLoad > 0.0f) {
        // Scaled time: the countdown stands still while the time scale is zero. With waitLoad at 0
        // the load happens on the first update after the button.
        waitLoad -= engine::Time::deltaTime();
    } else {
        engine::SceneManagement::LoadScene(loadingScene);
        // goLoad is static and would survive into the next menu, which would then start loading by
        // itself.
        goLoad = false;
    }
}

void MainMenu::show(const engine::Ref<engine::GameObject>& object, bool shown, const char* field) {
    SceneObjects::setShown(object, shown, "MainMenu", field);
}

void MainMenu::sound(const std::shared_ptr<engine::AudioClip>& c) {
    if (sfxPlay* s = sfx.get()) s->play(c);
}

// menuUi, hidden here, and menuUI, hidden by goStory and startMap, are separate fields that differ
// only in case.
void MainMenu::selectPers() {
    show(selectPersUi, true, "selectPersUi");
    show(menuUi, false, "menuUi");
}

void MainMenu::selectedMan() {
    Config::isMan = true;
    goStory();
}

void MainMenu::selectedWoman() {
    Config::isMan = false;
    goStory();
}

// Each camera is switched only if it is wired, so with one missing the other still changes state.
void MainMenu::goStory() {
    if (engine::Camera* c = cam1.get()) c->setEnabled(false);
    if (engine::Camera* c = cam2.get()) c->setEnabled(true);
    show(menuUI, false, "menuUI");
    show(story, true, "story");
}

// Records the level and closes the story panel; no map starts until Play1 or Play2 is called.
void MainMenu::chooseDifficulty(int level) {
    show(story, false, "story");
    Config::difficult = level;
}

void MainMenu::playEasy() {
    chooseDifficulty(0);
}
void MainMenu::playNormal() {
    chooseDifficulty(1);
}
void MainMenu::playHard() {
    chooseDifficulty(2);
}
void MainMenu::playImpossible() {
    chooseDifficulty(3);
}

// The steps shared by both map buttons. It only records the map and shows the loading panel; the
// caller has to arrange the actual scene load.
void MainMenu::startMap(int map) {
    Config::SelectedMap = map;
    IAS_Manager::RefreshBanners(IASAdSize::Square);
    show(story, false, "story");
    show(menuUI, false, "menuUI");
    show(LoadingUI, true, "LoadingUI");
    sound(startClip);
}

void MainMenu::Play1() {
    startMap(firstMap);
    startCoroutine(EnterGameAdRoutine());
}

void MainMenu::Play2() {
    // No entry advert for this map: update() loads after waitLoad seconds of game time.
    startMap(secondMap);
    goLoad = true;
}

// Requests the advert, polls for it, then loads the scene whether or not one was shown. Without an
// advert that takes about 3 s of polling plus 2 s of settling and five frames. The waits use real
// time, so a zero time scale cannot stall them.
engine::Coroutine MainMenu::EnterGameAdRoutine() {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->LoadInterstitialAd(false, true);
    double waited = 0.0;
    while (waited < entryAdWait) {
        // The manager is looked up each frame: it may go away while we wait.
        AdMob_Manager* ads = AdMob_Manager::instance.get();
        // The list is checked for being empty before slot 0 is read.
        if (ads && !ads->intIsReady.empty() && ads->intIsReady[0]) {
            ads->ShowInterstitialAd(true, 0);
            // Ends the polling: the loop condition fails after the next frame, so the advert is
            // shown only once.
            waited = entryAdWait;
        }
        waited += engine::Time::unscaledDeltaTime();
        co_await engine::nextFrame();
    }
    // Reached after a shown advert as well as after a timeout, so the request is cancelled in both
    // cases.
    if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->CancelInterstitialAd();
    co_await engine::WaitForSecondsRealtime(2.0);
    co_await engine::waitFrames(5);
    // Restores normal speed before the scene change, in case the time scale was altered during the
    // waits.
    engine::Time::setTimeScale(1.0f);
    engine::SceneManagement::LoadScene(loadingScene);
}

void MainMenu::clickStory() {
    show(menuCanvas, false, "menuCanvas");
    show(story, true, "story");
    sound(clip);
}

void MainMenu::Credits() {
    IAS_Manager::RefreshBanners(IASAdSize::Square);
    show(menuCanvas, false, "menuCanvas");
    show(creditsCanvas, true, "creditsCanvas");
    sound(clip);
}

void MainMenu::backCredits() {
    show(menuCanvas, true, "menuCanvas");
    show(creditsCanvas, false, "creditsCanvas");
    sound(clip);
}

void MainMenu::moregames() {
    IAS_Manager::RefreshBanners(IASAdSize::Square);
    if (services::RatingPopupManager* r = services::RatingPopupManager::instance.get())
        r->OpenMoreGamesLink();
}

void MainMenu::rateGame() {
    IAS_Manager::RefreshBanners(IASAdSize::Square);
    if (services::RatingPopupManager* r = services::RatingPopupManager::instance.get()) r->OpenRateLinkURL();
}

void MainMenu::openChoose() {
    show(selectMap, true, "selectMap");
    show(playerObject, false, "playerObject");
}

void MainMenu::closeChoose() {
    show(selectMap, false, "selectMap");
    show(playerObject, true, "playerObject");
}

// Only asks for the advert; the coins are paid by finsihRewardedAd when the reward event arrives.
void MainMenu::clickFree() {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get())
        ads->ShowRewardAd(0);
    else
        engine::Log::warning("MainMenu: no ad manager is running; no reward advert to show");
}

void MainMenu::finsihRewardedAd() {
    // Added to the pending credits rather than assigned, so credits earned elsewhere are kept;
    // save then moves the whole sum into the stored balance. With 300 pending, 5300 is added.
    Config::credits += freeCoins;
    Config::save();
}

void MainMenu::closefinefail() {
    show(fineAdd, false, "fineAdd");
}

} // namespace game

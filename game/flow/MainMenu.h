#pragma once
// The main menu controller: driver choice, story, difficulty, the two map buttons (the first waits
// up to 3 s of real time for an entry interstitial), credits, rating, more games and free coins.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace game {

class sfxPlay;

class MainMenu : public engine::Component {
public:
    // Settings (scene wiring).
    engine::Ref<engine::GameObject> menuUI; // hidden when the story or the loading panel opens
    engine::Ref<engine::GameObject> LoadingUI;
    engine::Ref<engine::GameObject> menuCanvas; // hidden while the credits or the story show
    engine::Ref<engine::GameObject> creditsCanvas;
    engine::Ref<sfxPlay> sfx;
    std::shared_ptr<engine::AudioClip> clip;      // button click
    std::shared_ptr<engine::AudioClip> startClip; // a map is started
    engine::Ref<engine::GameObject> story;        // the story panel
    float waitLoad = 0.0f;                        // seconds before the second map's loading scene
    engine::Ref<engine::Camera> cam1;             // menu camera
    engine::Ref<engine::Camera> cam2;             // story camera
    engine::Ref<engine::GameObject> selectPersUi; // driver selection
    engine::Ref<engine::GameObject> menuUi;       // hidden when the driver selection opens
    engine::Ref<engine::GameObject> selectMap;    // opened by openChoose
    engine::Ref<engine::GameObject> playerObject; // hidden while selectMap is open
    engine::Ref<engine::GameObject> fineAdd;      // coins-added pop-up
    engine::Ref<engine::Text> addCashText;

    // The menu controller of the loaded menu scene.
    static engine::Ref<MainMenu> instance;
    // The timed load of the loading scene after the second map button is running.
    static bool goLoad;

    // Button handlers.
    void selectPers();
    void selectedMan();
    void selectedWoman();
    void goStory();
    void playEasy();
    void playNormal();
    void playHard();
    void playImpossible();
    void Play1();
    void Play2();
    void clickStory();
    void Credits();
    void backCredits();
    void moregames();
    void rateGame();
    void openChoose();
    void closeChoose();
    void clickFree();
    // The reward of a fully watched reward advert.
    void finsihRewardedAd();
    void closefinefail();

    // Waits up to 3 s of real time for the entry interstitial, then loads the loading scene.
    engine::Coroutine EnterGameAdRoutine();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void show(const engine::Ref<engine::GameObject>& object, bool shown, const char* field);
    void sound(const std::shared_ptr<engine::AudioClip>& c);
    void chooseDifficulty(int level);
    void startMap(int map);
    engine::Connection rewardConnection_;
};

} // namespace game

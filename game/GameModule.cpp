#include "game/GameModule.h"

#include "engine/core/Reflection.h"
#include "game/flow/Config.h"
#include "game/flow/GameManager.h"
#include "game/flow/IconsChange.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MySingleton1.h"
#include "game/flow/Personalisation.h"
#include "game/flow/PlayerCoins.h"
#include "game/flow/dontDestroy.h"
#include "game/flow/loadinInit.h"
#include "game/flow/sfxPlay.h"
#include "game/flow/story.h"
#include "services/ads/AdsModule.h"

namespace game {
namespace {

void registerFlowTypes(engine::TypeRegistry& r) {
    r.add<Config>("Config")
        .field("deletePrefs", &Config::deletePrefs)
        .field("setStars", &Config::setStars)
        .field("starsAdd", &Config::starsAdd)
        .staticField("car", &Config::car)
        .staticField("fuelNow", &Config::fuelNow)
        .staticField("fuelMax", &Config::fuelMax)
        .staticField("stars", &Config::stars)
        .staticField("w1count", &Config::w1count)
        .staticField("w2count", &Config::w2count)
        .staticField("w3count", &Config::w3count)
        .staticField("isWeapons", &Config::isWeapons)
        .staticField("loadingIcon", &Config::loadingIcon)
        .staticField("difficult", &Config::difficult)
        .staticField("isMan", &Config::isMan)
        .staticField("isGarage", &Config::isGarage)
        .staticField("SelectedMap", &Config::SelectedMap)
        .staticField("personSkip", &Config::personSkip)
        .staticField("credits", &Config::credits);

    r.add<GameManager>("GameManager")
        .method("loadWeapons", &GameManager::loadWeapons)
        .staticField("prim", &GameManager::prim)
        .staticField("sec", &GameManager::sec)
        .staticField("mel", &GameManager::mel)
        .staticField("randomEquip", &GameManager::randomEquip);

    r.add<PlayerCoins>("PlayerCoins").field("text", &PlayerCoins::text);

    r.add<sfxPlay>("sfxPlay")
        .field("audios", &sfxPlay::audios)
        .field("volumeChange", &sfxPlay::volumeChange)
        .field("volumeOnce", &sfxPlay::volumeOnce);

    r.add<dontDestroy>("dontDestroy").field("load", &dontDestroy::load);

    r.add<MySingleton1>("MySingleton1")
        .staticField("instance", &MySingleton1::instance)
        .staticField("Instance", &MySingleton1::instance);

    r.add<loadinInit>("loadinInit")
        .field("HoldFrames", &loadinInit::HoldFrames)
        .field("frames", &loadinInit::frames)
        .field("forceLoad", &loadinInit::forceLoad)
        .field("garageLoading", &loadinInit::garageLoading)
        .field("prewaitStart", &loadinInit::prewaitStart);

    r.add<IconsChange>("IconsChange").field("img", &IconsChange::img);

    r.add<story>("story")
        .field("text", &story::text)
        .field("currentPage", &story::currentPage)
        .field("Story", &story::Story)
        .field("loading", &story::loading)
        .field("sfx", &story::sfx)
        .field("click", &story::click)
        .method("NextPage", &story::NextPage)
        .method("loadGame", &story::loadGame);

    r.add<Personalisation>("Personalisation")
        .field("thisScreen", &Personalisation::thisScreen)
        .field("nextScreen", &Personalisation::nextScreen)
        .field("toggle", &Personalisation::toggle)
        .field("btnOk", &Personalisation::btnOk)
        .field("toggleTxtOk", &Personalisation::toggleTxtOk)
        .field("btnNo", &Personalisation::btnNo)
        .field("toggleTxtNo", &Personalisation::toggleTxtNo)
        .method("manage", &Personalisation::manage)
        .method("check", &Personalisation::check)
        .method("continueClick", &Personalisation::continueClick);

    r.add<MainMenu>("MainMenu")
        .field("menuUI", &MainMenu::menuUI)
        .field("LoadingUI", &MainMenu::LoadingUI)
        .field("menuCanvas", &MainMenu::menuCanvas)
        .field("creditsCanvas", &MainMenu::creditsCanvas)
        .field("sfx", &MainMenu::sfx)
        .field("clip", &MainMenu::clip)
        .field("startClip", &MainMenu::startClip)
        .field("story", &MainMenu::story)
        .field("waitLoad", &MainMenu::waitLoad)
        .field("cam1", &MainMenu::cam1)
        .field("cam2", &MainMenu::cam2)
        .field("selectPersUi", &MainMenu::selectPersUi)
        .field("menuUi", &MainMenu::menuUi)
        .field("selectMap", &MainMenu::selectMap)
        .field("playerObject", &MainMenu::playerObject)
        .field("fineAdd", &MainMenu::fineAdd)
        .field("addCashText", &MainMenu::addCashText)
        .method("selectPers", &MainMenu::selectPers)
        .method("selectedMan", &MainMenu::selectedMan)
        .method("selectedWoman", &MainMenu::selectedWoman)
        .method("goStory", &MainMenu::goStory)
        .method("playEasy", &MainMenu::playEasy)
        .method("playNormal", &MainMenu::playNormal)
        .method("playHard", &MainMenu::playHard)
        .method("playImpossible", &MainMenu::playImpossible)
        .method("Play1", &MainMenu::Play1)
        .method("Play2", &MainMenu::Play2)
        .method("clickStory", &MainMenu::clickStory)
        .method("Credits", &MainMenu::Credits)
        .method("backCredits", &MainMenu::backCredits)
        .method("moregames", &MainMenu::moregames)
        .method("rateGame", &MainMenu::rateGame)
        .method("openChoose", &MainMenu::openChoose)
        .method("closeChoose", &MainMenu::closeChoose)
        .method("clickFree", &MainMenu::clickFree)
        .method("finsihRewardedAd", &MainMenu::finsihRewardedAd)
        .method("closefinefail", &MainMenu::closefinefail)
        .method("EnterGameAdRoutine", &MainMenu::EnterGameAdRoutine)
        .staticField("instance", &MainMenu::instance)
        .staticField("goLoad", &MainMenu::goLoad);
}

} // namespace

void registerGameTypes() {
    services::registerAdsTypes();
    registerFlowTypes(engine::TypeRegistry::instance());
}

} // namespace game

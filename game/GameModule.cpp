/*
 * Fills the engine's type registry with the game's component classes, so that scenes and other
 * code can reach their members by string name. Each registration chains calls that pair a name
 * with a member pointer, split into designer settings (field), run-time values (state), callable
 * methods and class-wide statics. Four local functions cover one group of classes each, and
 * registerGameTypes runs them together with the adverts, drift and lane traffic groups kept in
 * their own modules. All the local groups write to the one shared registry. The camera group also
 * installs a hook, so that a view change in the vehicle package sets the game's render distance.
 * Names must be registered before anything looks them up.
 */
#include "game/GameModule.h"
#include "game/traffic/lanes/LaneTrafficModule.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/camera/CameraMove.h"
#include "game/camera/CameraMoveButton.h"
#include "game/camera/LimitRenderDistance.h"
#include "game/camera/RealSky.h"
#include "game/drift/DriftModule.h"
#include "game/flow/Config.h"
#include "game/flow/DrowInWater.h"
#include "game/flow/GameManager.h"
#include "game/flow/HighScoreMenu.h"
#include "game/flow/IconsChange.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MySingleton1.h"
#include "game/flow/Personalisation.h"
#include "game/flow/PlayerCoins.h"
#include "game/flow/dontDestroy.h"
#include "game/flow/loadinInit.h"
#include "game/flow/pauseMenu.h"
#include "game/flow/restart.h"
#include "game/flow/sfxPlay.h"
#include "game/flow/story.h"
#include "game/flow/valueProgress.h"
#include "game/flow/valueProgress1.h"
#include "game/vehicles/CopyWheel.h"
#include "game/vehicles/InitTraffic.h"
#include "game/vehicles/RandomCarSpawn.h"
#include "game/vehicles/ResetRotation.h"
#include "game/vehicles/SelectCar.h"
#include "game/vehicles/SelectVehicle.h"
#include "game/vehicles/SpawnSet.h"
#include "game/vehicles/UnWater.h"
#include "game/vehicles/changeControls.h"
#include "game/vehicles/nitro.h"
#include "game/vehicles/waterCheck.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/VehicleHooks.h"
#include "services/ads/AdsModule.h"

namespace game {
namespace {

// Takes the registry from its caller, while the other three local groups fetch the same shared
// instance themselves. Taking a member's address needs the complete, accessible class, so a type
// added here needs its header included above, and its private members cannot be listed.
void registerFlowTypes(engine::TypeRegistry& r) {
    // The string is the lookup key and the pointer is the storage, and nothing ties the two
    // together: renaming a C++ member leaves its key as it was, and changing a key breaks whoever
    // looks up the old one. Members after staticField hold one value for the whole program and
    // exist without a Config object; the first three belong to each object. The split follows the
    // language, since the address of a static member is a plain pointer and not a pointer to
    // member.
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

    // The four statics are shared by all GameManager objects, so building another one does not by
    // itself clear them. Only loadWeapons is bound to an instance.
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

    // Both spellings point at the same static, so a write through "instance" is seen at once
    // through "Instance". Keep both keys, as a lookup may use either.
    r.add<MySingleton1>("MySingleton1")
        .staticField("instance", &MySingleton1::instance)
        .staticField("Instance", &MySingleton1::instance);

    // frames is registered as a setting beside HoldFrames, not as state, so its initial value
    // counts as part of the scene data.
    r.add<loadinInit>("loadinInit")
        .field("HoldFrames", &loadinInit::HoldFrames)
        .field("frames", &loadinInit::frames)
        .field("forceLoad", &loadinInit::forceLoad)
        .field("garageLoading", &loadinInit::garageLoading)
        .field("prewaitStart", &loadinInit::prewaitStart);

    r.add<IconsChange>("IconsChange").field("img", &IconsChange::img);

    // currentPage is a field and not state, so the page an object begins with can be set by the
    // designer. The key "Story" is a member of the type "story"; the two differ only in case.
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

    // Keys are case sensitive in effect here: "menuUI" and "menuUi" are two separate members, and
    // mixing them up wires the wrong object without a compile error. The spelling of
    // "finsihRewardedAd" is part of its key, so it has to match whatever refers to it. goLoad is
    // static in this class, whereas the goLoad of pauseMenu belongs to each object.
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

// The player's car in a map: spawning, livery, reset, wrap-around, traffic start and the map's
// small control helpers.
void registerVehicleGameTypes() {
    // The reference matters: a plain auto would ask for a copy of the registry, and types added to
    // a copy would never reach the shared one.
    auto& r = engine::TypeRegistry::instance();
    // The limit maxWaitReset is a setting, while waitReset and cantReset are state that changes
    // during play. AiCount also appears on InitTraffic; each registration binds the member of its
    // own class, so setting one leaves the other unchanged.
    r.add<SelectCar>("SelectCar")
        .field("spawnPos", &SelectCar::spawnPos)
        .field("cam", &SelectCar::cam)
        .field("refuel", &SelectCar::refuel)
        .field("refuelManager", &SelectCar::refuelManager)
        .field("pause", &SelectCar::pause)
        .field("ids", &SelectCar::ids)
        .field("carsd", &SelectCar::carsd)
        .field("loadText", &SelectCar::loadText)
        .field("AiCount", &SelectCar::AiCount)
        .field("maxWaitReset", &SelectCar::maxWaitReset)
        .field("test", &SelectCar::test)
        .field("cars", &SelectCar::cars)
        .field("set", &SelectCar::set)
        .state("car", &SelectCar::car)
        .state("currentBody", &SelectCar::currentBody)
        .state("cantReset", &SelectCar::cantReset)
        .state("waitReset", &SelectCar::waitReset)
        .method("ResetCar", &SelectCar::ResetCar)
        .method("loadTextureCar", &SelectCar::loadTextureCar)
        .method("LoadAllTextures", &SelectCar::LoadAllTextures);

    r.add<SpawnSet>("SpawnSet")
        .field("RandomSpawn", &SpawnSet::RandomSpawn)
        .field("player", &SpawnSet::player)
        .field("spawnPoints", &SpawnSet::spawnPoints);

    r.add<RandomCarSpawn>("RandomCarSpawn").field("cars", &RandomCarSpawn::cars);

    r.add<InitTraffic>("InitTraffic")
        .field("player", &InitTraffic::player)
        .field("map", &InitTraffic::map)
        .field("AiCount", &InitTraffic::AiCount);

    r.add<SelectVehicle>("SelectVehicle")
        .field("isCar", &SelectVehicle::isCar)
        .field("carControl", &SelectVehicle::carControl)
        .field("planeControl", &SelectVehicle::planeControl)
        .method("selectControl", &SelectVehicle::selectControl);

    // The method differs from its class only by the capital C. That letter has to stay, because a
    // member function spelled exactly like its class would be a constructor and could not be
    // registered.
    r.add<changeControls>("changeControls")
        .field("tiltControls", &changeControls::tiltControls)
        .field("butControls", &changeControls::butControls)
        .field("controls", &changeControls::controls)
        .state("controlTilit", &changeControls::controlTilit)
        .method("ChangeControls", &changeControls::ChangeControls);
}

// The car camera entered a view: top-down sees farther, every other view uses the normal distance.
void applyViewRenderDistance(engine::GameObject& cameraObject, vehicle::CameraView view) {
    // A limiter on the camera object itself wins over one found through its parents, so a camera
    // with its own distances is not overruled by the rig that carries it.
    auto* limit = cameraObject.getComponent<LimitRenderDistance>();
    if (!limit) limit = cameraObject.getComponentInParent<LimitRenderDistance>();
    if (!limit) return; // a camera without per-layer distances
    // Reads distNorm and distHight, not the similarly named normDist and highDist that the same
    // component also has. Leaving the top-down view for any other one therefore passes distNorm
    // again, with no earlier value to remember.
    limit->ChangeValue(view == vehicle::CameraView::TopDown ? limit->distHight : limit->distNorm);
}

// The player camera rig, its on-screen controls, the per-layer render distances and the sky; the car
// camera's view changes pick the render distance of the first limited layer.
void registerCameraTypes() {
    auto& r = engine::TypeRegistry::instance();
    // isWork starts false and stops every engine callback of the rig, and distance starts at 0,
    // which puts the chase position on the aim point, so a scene has to set both. The target is
    // state because start() overwrites it from myAircraft; while it is set, a later change to
    // myAircraft has no effect. currentDistance starts at 0, so the chase view backs out at
    // dezoom: with distance 10 and 2.5 m/s that takes 4 s. Writing ModeAngle directly skips the
    // near plane, flare and field of view changes made by ChangeAngleCam.
    r.add<CameraMove>("CameraMove")
        .field("AngleDefault", &CameraMove::AngleDefault)
        .field("UpDefault", &CameraMove::UpDefault)
        .field("minAngle", &CameraMove::minAngle)
        .field("DynamicCam", &CameraMove::DynamicCam)
        .field("heightDamping", &CameraMove::heightDamping)
        .field("rotationDamping", &CameraMove::rotationDamping)
        .state("target", &CameraMove::target)
        .field("distance", &CameraMove::distance)
        .state("dezoom", &CameraMove::dezoom)
        .state("radiusCam", &CameraMove::radiusCam)
        .state("thisTransform", &CameraMove::thisTransform)
        .state("currentDistance", &CameraMove::currentDistance)
        .state("normalCam", &CameraMove::normalCam)
        .state("layerMask", &CameraMove::layerMask)
        .state("currentRotation", &CameraMove::currentRotation)
        .state("direction", &CameraMove::direction)
        .state("backwardUp", &CameraMove::backwardUp)
        .state("rotateView", &CameraMove::rotateView)
        .state("isRetourAngleNormal", &CameraMove::isRetourAngleNormal)
        .state("isRotation", &CameraMove::isRotation)
        .state("velocity", &CameraMove::velocity)
        .field("myAircraft", &CameraMove::myAircraft)
        .state("targetPosition", &CameraMove::targetPosition)
        .state("distanceFromheli", &CameraMove::distanceFromheli)
        .field("ModeAngle", &CameraMove::ModeAngle)
        .field("InterieurCam", &CameraMove::InterieurCam)
        .state("currentHeight", &CameraMove::currentHeight)
        .state("currentRotationAngle", &CameraMove::currentRotationAngle)
        .field("isFollowPitch", &CameraMove::isFollowPitch)
        .state("newDirection", &CameraMove::newDirection)
        .field("isWork", &CameraMove::isWork)
        .state("cameraFreeRefreshDist", &CameraMove::cameraFreeRefreshDist)
        .state("cameraFreePos", &CameraMove::cameraFreePos)
        .method("cameraFreeNewPos", &CameraMove::cameraFreeNewPos);

    // The methods of the same names on CameraMove take an argument and are not registered there;
    // here the values sit in fields beside the methods. On the rig, setRotate adds to the current
    // swing instead of replacing it, and in the chase view pitch stops at minAngle: two quick
    // turns of -15 degrees give -22, not -30. A mode outside 0 to 2 is stored too and leaves the
    // camera standing still.
    r.add<CameraMoveButton>("CameraMoveButton")
        .field("cameraMove", &CameraMoveButton::cameraMove)
        .field("mode", &CameraMoveButton::mode)
        .field("rotate", &CameraMoveButton::rotate)
        .field("angleY", &CameraMoveButton::angleY)
        .field("resetView", &CameraMoveButton::resetView)
        .method("ChangeAngleCam", &CameraMoveButton::ChangeAngleCam)
        .method("setRotate", &CameraMoveButton::setRotate)
        .method("SetAngle", &CameraMoveButton::SetAngle)
        .method("setResetView", &CameraMoveButton::setResetView);

    // Two sets of distances live side by side: lowDist, normDist and highDist, and the pair
    // distNorm and distHight. The view hook uses only the pair, so tuning the first set does not
    // change what it passes on.
    r.add<LimitRenderDistance>("LimitRenderDistance")
        .field("SelfCamera", &LimitRenderDistance::SelfCamera)
        .field("renderDist", &LimitRenderDistance::renderDist)
        .field("lowDist", &LimitRenderDistance::lowDist)
        .field("normDist", &LimitRenderDistance::normDist)
        .field("highDist", &LimitRenderDistance::highDist)
        .field("RenderLimitData", &LimitRenderDistance::RenderLimitData)
        .field("distNorm", &LimitRenderDistance::distNorm)
        .field("distHight", &LimitRenderDistance::distHight)
        .field("midleCull", &LimitRenderDistance::midleCull);

    // skyCam alone is state; the cameras and the layer are settings to be filled in the scene.
    r.add<RealSky>("RealSky")
        .field("dayTime", &RealSky::dayTime)
        .field("cameras", &RealSky::cameras)
        .field("skyBoxLayer", &RealSky::skyBoxLayer)
        .state("skyCam", &RealSky::skyCam)
        .field("coloro", &RealSky::coloro);

    // Registration has a side effect here: without this line the car camera's view changes never
    // reach LimitRenderDistance. The handler is a plain function that keeps no data and looks up
    // the limiter on every call, so it also serves cameras created later, and installing it again
    // passes the same function.
    vehicle::VehicleHooks::setCameraViewChanged(applyViewRenderDistance);
}

// The drive in a map: pause menu, fuel gauge, refuel and water screens, the water trigger, the
// restart button and the high-score label; and the small vehicle helpers beside them.
void registerDriveFlowTypes() {
    auto& r = engine::TypeRegistry::instance();
    // Settings and their running counterparts have close names: waitRefuelT and maxWaterWait are
    // designer values, waitRefuel and waterWait are state. isPause is static, so it is one flag
    // for the whole program and outlives any single menu object; do not confuse it with the method
    // pause. The field UnWater shares its name with a component type registered further down.
    r.add<pauseMenu>("pauseMenu")
        .field("controlsUI", &pauseMenu::controlsUI)
        .field("pauseUI", &pauseMenu::pauseUI)
        .field("UnWater", &pauseMenu::UnWater)
        .field("loadingScreen", &pauseMenu::loadingScreen)
        .field("allUI", &pauseMenu::allUI)
        .field("refuel", &pauseMenu::refuel)
        .field("sfx", &pauseMenu::sfx)
        .field("click", &pauseMenu::click)
        .field("waitLoad", &pauseMenu::waitLoad)
        .field("maxWait", &pauseMenu::maxWait)
        .field("waitRefuelT", &pauseMenu::waitRefuelT)
        .field("maxWaterWait", &pauseMenu::maxWaterWait)
        .field("drowWwater", &pauseMenu::drowWwater)
        .field("camera", &pauseMenu::camera)
        .state("car", &pauseMenu::car)
        .state("carRigid", &pauseMenu::carRigid)
        .state("pos", &pauseMenu::pos)
        .state("rot", &pauseMenu::rot)
        .state("goLoad", &pauseMenu::goLoad)
        .state("waitRefuel", &pauseMenu::waitRefuel)
        .state("waterLoading", &pauseMenu::waterLoading)
        .state("waterWait", &pauseMenu::waterWait)
        .state("intShowed", &pauseMenu::intShowed)
        .method("pause", &pauseMenu::pause)
        .method("pauseCar", &pauseMenu::pauseCar)
        .method("resume", &pauseMenu::resume)
        .method("Restart", &pauseMenu::Restart)
        .method("Garage", &pauseMenu::Garage)
        .method("Menu", &pauseMenu::Menu)
        .method("afterFuel", &pauseMenu::afterFuel)
        .staticField("isPause", &pauseMenu::isPause);

    // The body rigid is state here, so it is not among the values a designer fills in; the bar,
    // the screens and the pause link are.
    r.add<valueProgress>("valueProgress")
        .field("bar", &valueProgress::bar)
        .field("coeficientPos", &valueProgress::coeficientPos)
        .field("maxo", &valueProgress::maxo)
        .field("allUI", &valueProgress::allUI)
        .field("refuelScreen", &valueProgress::refuelScreen)
        .field("pause", &valueProgress::pause)
        .state("value", &valueProgress::value)
        .state("rigid", &valueProgress::rigid)
        .state("refueling", &valueProgress::refueling);

    // A separate type from valueProgress, with its own bar, maxo, value and refueling, so a change
    // to one gauge's settings does not carry over. Its key is "RefuelScreen", while the other type
    // has "refuelScreen". velocit and angularVelocit are state next to rigid, and GO is the one
    // method reachable by name.
    r.add<valueProgress1>("valueProgress1")
        .field("RefuelScreen", &valueProgress1::RefuelScreen)
        .field("GameplayScreen", &valueProgress1::GameplayScreen)
        .field("bar", &valueProgress1::bar)
        .field("coeficientPos", &valueProgress1::coeficientPos)
        .field("maxo", &valueProgress1::maxo)
        .field("timMax", &valueProgress1::timMax)
        .field("loadingText", &valueProgress1::loadingText)
        .field("goButton", &valueProgress1::goButton)
        .field("fuel", &valueProgress1::fuel)
        .field("waterScreen", &valueProgress1::waterScreen)
        .field("notVolumeDisable", &valueProgress1::notVolumeDisable)
        .field("pause", &valueProgress1::pause)
        .state("value", &valueProgress1::value)
        .state("tim", &valueProgress1::tim)
        .state("refueling", &valueProgress1::refueling)
        .state("velocit", &valueProgress1::velocit)
        .state("angularVelocit", &valueProgress1::angularVelocit)
        .state("rigid", &valueProgress1::rigid)
        .method("GO", &valueProgress1::GO);

    r.add<DrowInWater>("DrowInWater")
        .field("cam", &DrowInWater::cam)
        .field("AllUI", &DrowInWater::AllUI)
        .field("DrownUI", &DrowInWater::DrownUI)
        .field("audi", &DrowInWater::audi)
        .field("ops", &DrowInWater::ops)
        .field("pause", &DrowInWater::pause)
        .state("Drowned", &DrowInWater::Drowned);

    r.add<restart>("restart").method("RestartLevel", &restart::RestartLevel);

    r.add<HighScoreMenu>("HighScoreMenu").field("text", &HighScoreMenu::text);

    // GO is a field here, but a method on valueProgress1, so the same key needs a different kind
    // of lookup depending on the type.
    r.add<nitro>("nitro").field("GO", &nitro::GO).field("force", &nitro::force).state("rigid", &nitro::rigid);

    // waitTime and velocityThreshold are the tuning values; lastOkTime is state, so it is kept
    // apart from what the designer sets.
    r.add<ResetRotation>("ResetRotation")
        .field("waitTime", &ResetRotation::waitTime)
        .field("velocityThreshold", &ResetRotation::velocityThreshold)
        .state("lastOkTime", &ResetRotation::lastOkTime)
        .method("RightCar", &ResetRotation::RightCar);

    // set is state on this type, although SelectCar registers a member of the same name as a
    // setting.
    r.add<CopyWheel>("CopyWheel")
        .field("player", &CopyWheel::player)
        .field("girl", &CopyWheel::girl)
        .field("wait", &CopyWheel::wait)
        .field("cam", &CopyWheel::cam)
        .state("wheel", &CopyWheel::wheel)
        .state("set", &CopyWheel::set)
        .method("Go", &CopyWheel::Go);

    // Here rigid is a setting to be wired in the scene, unlike in nitro and the two value gauges,
    // where it is state. The last five members are run-time state, so waterValue belongs to the
    // settings and waitMove does not.
    r.add<UnWater>("UnWater")
        .field("rigid", &UnWater::rigid)
        .field("forceForward", &UnWater::forceForward)
        .field("camMove", &UnWater::camMove)
        .field("sfx", &UnWater::sfx)
        .field("audioSplash", &UnWater::audioSplash)
        .field("waitScreen", &UnWater::waitScreen)
        .field("waterScreen", &UnWater::waterScreen)
        .field("controlsScreen", &UnWater::controlsScreen)
        .field("controlsPlayer", &UnWater::controlsPlayer)
        .field("background", &UnWater::background)
        .field("waterValue", &UnWater::waterValue)
        .state("splash", &UnWater::splash)
        .state("finished", &UnWater::finished)
        .state("inside", &UnWater::inside)
        .state("isPlayer", &UnWater::isPlayer)
        .state("waitMove", &UnWater::waitMove);

    r.add<waterCheck>("waterCheck").field("car", &waterCheck::car).state("already", &waterCheck::already);
}

} // namespace

// The one function here that other files can call, since the groups above sit in an unnamed
// namespace. A new group has to be added to this list, or its types stay unknown to the registry
// although they compile.
void registerGameTypes() {
    services::registerAdsTypes();
    // The four groups defined above do not read one another's entries, so their order among
    // themselves carries no meaning.
    registerFlowTypes(engine::TypeRegistry::instance());
    registerVehicleGameTypes();
    registerDriftTypes();
    registerDriveFlowTypes();
    // Besides adding types, this call installs the view hook; dropping it would also stop the
    // top-down view from switching render distance.
    registerCameraTypes();
    registerLaneTrafficTypes();
}

} // namespace game

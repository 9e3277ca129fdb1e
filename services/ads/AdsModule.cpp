/*
 * Registers the four advert components with the shared TypeRegistry so that they can be found by
 * name. Settings are added as fields, start-up and loading flags as state, and the per-slot
 * vectors as properties that convert on each read. The three managers also expose their static
 * instance reference.
 */
#include "services/ads/AdsModule.h"

#include "engine/core/Reflection.h"
#include "services/ads/AdMob_Manager.h"
#include "services/ads/IAS_Manager.h"
#include "services/ads/RatingPopupManager.h"
#include "services/ads/showBanner.h"

namespace services {
namespace {

// std::vector<bool> has no element references for the field codec, so the flags dump as 0/1.
std::vector<int> flags(const std::vector<bool>& v) {
    // Builds a new vector, so {false, true} becomes {0, 1} and changing the result does not touch
    // the manager's flags.
    return std::vector<int>(v.begin(), v.end());
}

} // namespace

void registerAdsTypes() {
    auto& r = engine::TypeRegistry::instance();
    // Of the request methods only CancelInterstitialAd is registered; the load, show and hide
    // calls take parameters.
    r.add<AdMob_Manager>("AdMob_Manager")
        .field("enableAdMob", &AdMob_Manager::enableAdMob)
        .field("debugLogging", &AdMob_Manager::debugLogging)
        .state("isAdMobInitialized", &AdMob_Manager::isAdMobInitialized)
        .state("isIntLoadingScreenActive", &AdMob_Manager::isIntLoadingScreenActive)
        .property<std::vector<int>>(
            "intIsReady", [](AdMob_Manager& m) { return flags(m.intIsReady); }, nullptr)
        .property<std::vector<int>>(
            "bannerIsVisible", [](AdMob_Manager& m) { return flags(m.bannerIsVisible); }, nullptr)
        .method("CancelInterstitialAd", &AdMob_Manager::CancelInterstitialAd)
        .staticField("instance", &AdMob_Manager::instance);

    r.add<IAS_Manager>("IAS_Manager")
        .field("advancedLogging", &IAS_Manager::advancedLogging)
        .staticField("instance", &IAS_Manager::instance);

    r.add<RatingPopupManager>("RatingPopupManager")
        .method("OpenRateLinkURL", &RatingPopupManager::OpenRateLinkURL)
        .method("OpenMoreGamesLink", &RatingPopupManager::OpenMoreGamesLink)
        .staticField("instance", &RatingPopupManager::instance);

    // It has no data members, so the type name alone is registered.
    r.add<showBanner>("showBanner");
}

} // namespace services

#pragma once
// The one ad manager of the running game. The menus call the entry points below; they always
// return at once and never report failure, so no caller can block on advertising.
//
// No advertising network is connected in this build yet, so the manager never finishes its
// start-up: isAdMobInitialized stays false, every readiness and visibility flag stays false and
// every load or show request is refused without effect. Callers that wait for an advert give up
// on their own time limits, as they must anyway when the network is down.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "services/ads/AdPosition.h"
#include "services/ads/BannerSizeType.h"
#include "services/ads/Reward.h"

namespace services {

class AdMob_Manager : public engine::Component {
public:
    // The first manager created; later ones leave it in place.
    static engine::Ref<AdMob_Manager> instance;
    // Raised on the main thread when the player has watched a reward advert to the end.
    static engine::Event<Reward> OnRewardAdRewarded;

    // Settings.
    bool enableAdMob = true; // master switch: false means no advertising call is ever made
    bool debugLogging = false;

    // State. Slot 0 of each kind always exists, so callers may read [0] before any configuration.
    bool isAdMobInitialized = false;
    std::vector<bool> intIsReady = std::vector<bool>(1, false);      // per interstitial slot
    std::vector<bool> bannerIsVisible = std::vector<bool>(1, false); // per banner slot
    bool isIntLoadingScreenActive = false;

    // With displayImmediately false: starts loading every interstitial slot and shows nothing.
    void LoadInterstitialAd(bool displayImmediately = false, bool useWaitScreen = true);
    // Shows the slot's interstitial now if ready, otherwise loads it and shows it once ready.
    void ShowInterstitialAd(bool useWaitScreen = true, int interstitialRefId = 0);
    // Withdraws every pending show request; an interstitial that loads afterwards stays ready.
    void CancelInterstitialAd();
    // Shows the reward advert now or once loaded; a full watch raises OnRewardAdRewarded.
    void ShowRewardAd(int rewardRefId = 0);
    void LoadBannerAd(BannerSizeType adSize, AdPosition adPosition, bool displayImmediately = false,
                      int bannerRefId = 0);
    // Hides every banner slot; as an overlay the banners come back when the overlay closes.
    void HideBannerAd(bool isOverlay = false);

    void awake() override;

private:
    // True when requests reach the network; otherwise logs (debug) why the request was dropped.
    bool acceptsRequests(const std::string& request) const;
    void debugLog(const std::string& line) const;
};

} // namespace services

/*
 * Gives the menus their advert calls and decides whether each request may go on. Load and show
 * requests pass through acceptsRequests(), which needs both the master switch and finished
 * start-up. Cancel and hide skip that gate, so they can be called in any state. Messages go
 * through debugLog() and appear only when debugLogging is set.
 */
#include "services/ads/AdMob_Manager.h"

#include "engine/core/Log.h"

namespace services {

engine::Ref<AdMob_Manager> AdMob_Manager::instance;
engine::Event<Reward> AdMob_Manager::OnRewardAdRewarded;

namespace {
const char* boolText(bool b) {
    return b ? "True" : "False";
}
} // namespace

void AdMob_Manager::awake() {
    // The first manager to wake takes the shared reference; a later one stays alive but is not
    // reached through it.
    if (!instance) instance = this;
}

void AdMob_Manager::debugLog(const std::string& line) const {
    if (debugLogging) engine::Log::info("AdMob Debug - " + line);
}

bool AdMob_Manager::acceptsRequests(const std::string& request) const {
    if (enableAdMob && isAdMobInitialized) return true;
    // The master switch decides the reason given, so a disabled manager reports that even if
    // start-up is also unfinished.
    debugLog(request + " ignored: " + (enableAdMob ? "start-up has not finished" : "AdMob is disabled"));
    return false;
}

// Until the network is connected start-up never finishes, so the requests below end at the gate.
void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool useWaitScreen) {
    if (!acceptsRequests(std::string("LoadInterstitialAd(") + boolText(displayImmediately) + ")")) return;
}

void AdMob_Manager::ShowInterstitialAd(bool useWaitScreen, int interstitialRefId) {
    if (!acceptsRequests(std::string("ShowInterstitialAd(") + boolText(useWaitScreen) + ")")) return;
}

void AdMob_Manager::ShowRewardAd(int rewardRefId) {
    if (!acceptsRequests("ShowRewardAd(" + std::to_string(rewardRefId) + ")")) return;
}

void AdMob_Manager::LoadBannerAd(BannerSizeType adSize, AdPosition adPosition, bool displayImmediately,
                                 int bannerRefId) {
    if (!acceptsRequests("LoadBannerAd(" + std::to_string(bannerRefId) + ")")) return;
}

// Withdrawing and hiding are always safe: with nothing pending or shown they change nothing.
void AdMob_Manager::CancelInterstitialAd() {
    debugLog("Got request to cancel interstitial..");
}

void AdMob_Manager::HideBannerAd(bool isOverlay) {
    debugLog(std::string("HideBannerAd(") + boolText(isOverlay) + ")");
    // Clears by index because std::vector<bool> hands out proxy objects, not bool references.
    for (size_t i = 0; i < bannerIsVisible.size(); ++i)
        bannerIsVisible[i] = false;
}

} // namespace services

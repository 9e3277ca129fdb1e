/*
 * Requests banner slot 0 when enabled and hides banners when disabled, doing nothing if no ad
 * manager is registered.
 */
#include "services/ads/showBanner.h"

#include "services/ads/AdMob_Manager.h"

namespace services {

void showBanner::onEnable() {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get())
        ads->LoadBannerAd(BannerSizeType::SMARTBANNER, AdPosition::Bottom, true, 0);
}

void showBanner::onDisable() {
    if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->HideBannerAd(false);
}

} // namespace services

/*
 * Publishes the first manager to wake as the shared instance and answers both link requests with a
 * log line.
 */
#include "services/ads/RatingPopupManager.h"

#include "engine/core/Log.h"

namespace services {

engine::Ref<RatingPopupManager> RatingPopupManager::instance;

void RatingPopupManager::awake() {
    // A later manager leaves the reference alone and is not destroyed.
    if (!instance) instance = this;
}

void RatingPopupManager::OpenRateLinkURL() {
    engine::Log::info(
        "RatingPopupManager: the store of this build is not identified yet; no rating link to open");
}

void RatingPopupManager::OpenMoreGamesLink() {
    engine::Log::info(
        "RatingPopupManager: the store of this build is not identified yet; no more-games link to open");
}

} // namespace services

#include "services/ads/IAS_Manager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace services {

engine::Ref<IAS_Manager> IAS_Manager::instance;

void IAS_Manager::awake() {
    if (instance && instance.get() != this) {
        if (engine::World* w = gameObject()->world()) w->destroy(gameObject());
        return;
    }
    instance = this;
}

void IAS_Manager::RefreshBanners(IASAdSize adSize, bool forceChangeActive, const AdData* customData) {
    if (IAS_Manager* m = instance.get()) m->refresh(adSize, forceChangeActive, customData);
}

void IAS_Manager::refresh(IASAdSize adSize, bool forceChangeActive, const AdData* customData) {
    // No feed has been downloaded, so the slot does not exist yet and there is nothing to rotate.
    if (advancedLogging)
        engine::Log::info("Refresh failed, blacklisted? Slot " + std::to_string(static_cast<int>(adSize)));
}

} // namespace services

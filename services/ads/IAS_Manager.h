#pragma once
// The cross-promotion manager: adverts for the maker's other games in a Square and a Tall slot.
//
// The feed download is not connected in this build yet, so no slot ever holds an advert:
// refreshing a slot shows nothing, exactly as before the first feed arrives on a device.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/ads/IASAdSize.h"

namespace services {

struct AdData; // one advert of the feed

class IAS_Manager : public engine::Component {
public:
    // The one manager; a later copy destroys its own object.
    static engine::Ref<IAS_Manager> instance;

    // Settings.
    bool advancedLogging = false;

    // Moves the slot of that size on to its next advert and loads its image; returns at once.
    // Without a manager, or before the slot has adverts, nothing is shown.
    static void RefreshBanners(IASAdSize adSize, bool forceChangeActive = false,
                               const AdData* customData = nullptr);

    void awake() override;

private:
    void refresh(IASAdSize adSize, bool forceChangeActive, const AdData* customData);
};

} // namespace services

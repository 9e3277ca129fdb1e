#pragma once
// Opens the store pages for rating this game and for the maker's other games.
//
// Which store the build is for is not identified in this build yet, so there is no link to open:
// both calls only log that and change nothing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace services {

class RatingPopupManager : public engine::Component {
public:
    // The first manager created; later ones leave it in place.
    static engine::Ref<RatingPopupManager> instance;

    // The store's rating page of this game, or a hint text where the store has no link.
    void OpenRateLinkURL();
    // The maker's page of other games on the active store, or a hint text.
    void OpenMoreGamesLink();

    void awake() override;
};

} // namespace services

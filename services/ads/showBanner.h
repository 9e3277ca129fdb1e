#pragma once
// Keeps the bottom banner on screen while its object is enabled; disabling it hides every banner,
// even when another showBanner is still enabled.

#include "engine/core/Component.h"

namespace services {

class showBanner : public engine::Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace services

#pragma once
// Radio-button behaviour for the toggles that name this group: turning one on turns the others off.
// Without allowSwitchOff one toggle always stays on.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns every other member off (firing their onValueChanged when notify is set).
    void notifyToggleOn(Toggle* toggle, bool notify = true);
    void registerToggle(Toggle* toggle);
    void unregisterToggle(Toggle* toggle);
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff(bool notify = true);

    // With allowSwitchOff unset, the first member is switched on when none is.
    void start() override;

private:
    std::vector<Toggle*> members() const;
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace engine

/*
 * Keeps at most one registered toggle on when another is turned on. notifyToggleOn clears the
 * others directly and not through Toggle::set, so the group is not asked again for each one.
 * References that no longer resolve are skipped when read and removed at the next
 * unregisterToggle.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::members() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (Toggle* p = t.get()) out.push_back(p);
    return out;
}

void ToggleGroup::registerToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(Ref<Toggle>(t));
}

void ToggleGroup::unregisterToggle(Toggle* t) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                   toggles_.end());
}

void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
    // members() returns a separate list, so a listener that registers or unregisters toggles does
    // not invalidate this loop.
    for (Toggle* t : members()) {
        if (t == on || !t->isOn) continue;
        t->isOn = false;
        t->showGraphic();
        if (notify) t->onValueChanged.invoke(t->owner(), false);
    }
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : members())
        if (t->isOn) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : members())
        if (t->isOn) out.push_back(t);
    return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    const bool old = allowSwitchOff;
    // Lifted during the loop, since Toggle::set would otherwise turn the last lit member back on.
    allowSwitchOff = true;
    for (Toggle* t : members())
        t->set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::start() {
    auto on = activeToggles();
    if (on.size() > 1) {
        // Both corrections here are silent, so they fire no onValueChanged.
        notifyToggleOn(on.front(), false); // keep the first one that is on
    } else if (on.empty() && !allowSwitchOff) {
        auto all = members();
        if (!all.empty()) all.front()->setIsOnWithoutNotify(true);
    }
}

} // namespace engine

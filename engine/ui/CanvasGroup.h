#pragma once
// Fades and gates a whole UI subtree: alpha multiplies into every graphic below, a group that is
// not interactable disables every control below, and one that does not block ray casts lets the
// pointer through to whatever lies behind. Groups multiply down the hierarchy.

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false; // start afresh here instead of multiplying the groups above

    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // The state below `parent` once this group applies.
    State applyTo(State parent) const;
    // The combined state of every enabled group on `go` and its ancestors.
    static State effective(const GameObject* go);
};

} // namespace engine

#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

CanvasGroup::State CanvasGroup::applyTo(State parent) const {
    State base = ignoreParentGroups ? State{} : parent;
    return {base.alpha * Mathf::clamp01(alpha), base.interactable && interactable,
            base.blocksRaycasts && blocksRaycasts};
}

CanvasGroup::State CanvasGroup::effective(const GameObject* go) {
    // Collect from the object up to the first group that ignores its parents, then apply top-down.
    std::vector<const CanvasGroup*> chain;
    for (const Transform* t = go->transform(); t; t = parentOf(t)) {
        const CanvasGroup* g = objectOf(t)->getComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        chain.push_back(g);
        if (g->ignoreParentGroups) break;
    }
    State s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        s = (*it)->applyTo(s);
    return s;
}

} // namespace engine

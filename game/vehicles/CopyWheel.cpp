/*
 * Switches between the driver model and the steering wheel according to the camera view. awake()
 * settles the references: the wheel, the driver and the camera. update() then counts down the
 * delay, calls Go() once and from the next frame on sets visibility every frame. Missing
 * references are tolerated throughout, and the part that depends on them is skipped.
 */
#include "game/vehicles/CopyWheel.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/flow/Config.h"
#include "packages/vehicle/CarCamera.h"

namespace game {

engine::Transform* CopyWheel::findWheel() const {
    // This car's own wheel first: with traffic or showroom cars around, a global look-up by name
    // could pick another car's.
    std::function<engine::Transform*(engine::Transform*)> search =
        [&](engine::Transform* t) -> engine::Transform* {
        // An object is tested before its children, so on one branch the match nearest the root
        // wins.
        if (t->gameObject()->name() == kSteeringWheelName) return t;
        for (engine::Transform* child : t->children())
            if (engine::Transform* found = search(child)) return found;
        return nullptr;
    };
    // Starts at the root because the wheel may sit outside this object's own subtree.
    if (engine::Transform* own = search(transform()->root())) return own;
    engine::GameObject* any = engine::GameObject::find(kSteeringWheelName);
    return any ? any->transform() : nullptr;
}

void CopyWheel::awake() {
    wheel = findWheel();
    if (!wheel)
        engine::Log::warning("CopyWheel on \"" + gameObject()->path() + "\": no \"" + kSteeringWheelName +
                             "\" object; the first-person view has no steering wheel");
    if (Config::isMan) {
        if (engine::GameObject* p = player.get()) p->setActive(true);
    } else if (engine::GameObject* g = girl.get()) {
        g->setActive(true);
        // update() toggles whatever player refers to, so it must now point at the female model.
        player = g;
    } else {
        engine::Log::warning("CopyWheel on \"" + gameObject()->path() +
                             "\": \"girl\" is not set; the male driver drives");
        if (engine::GameObject* p = player.get()) p->setActive(true);
    }
    // A wired camera takes precedence. If none is found either, update() treats the view as not
    // first person and keeps the driver shown.
    if (!cam) {
        if (engine::World* w = gameObject()->world()) cam = w->findObjectOfType<vehicle::CarCamera>();
    }
}

void CopyWheel::update() {
    // With wait at 0 the take-over happens in the first update. Until it has happened, neither the
    // driver nor the wheel is switched by view.
    if (!set) {
        wait -= engine::Time::deltaTime();
        if (wait > 0.0f) return;
        Go();
        set = true;
        return;
    }
    const vehicle::CarCamera* c = cam.get();
    const bool firstPerson = c && c->isFirstPerson();
    if (engine::GameObject* p = player.get()) p->setActive(!firstPerson);
    if (engine::Transform* w = wheel.get()) w->gameObject()->setActive(firstPerson);
}

// Without a wheel this does nothing, and update() still sets its flag, so there is no second
// attempt.
void CopyWheel::Go() {
    engine::Transform* w = wheel.get();
    if (!w) return;
    w->setParent(transform(), false);
    w->setLocalPosition(engine::Vector3::zero());
    w->setLocalRotation(engine::Quaternion::identity());
}

} // namespace game

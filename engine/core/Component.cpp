/*
 * Connects a component to its object, its world and the world's coroutine scheduler. Routine and
 * delayed-call requests look up the world through the owning object and pass this component as the
 * owner, which is how the scheduler later finds them to stop or cancel. Methods given by name are
 * resolved through the reflected type. Without a world, starts are logged and refused, while stops
 * and cancels do nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/CoroutineScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // Needs an owning object, unlike transform(), which returns null without one.
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::compareTag(const std::string& t) const {
    return gameObject_->compareTag(t);
}

void Component::setEnabled(bool on) {
    // Setting the current value again must not notify the world twice.
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    if (gameObject_ && gameObject_->world()) gameObject_->world()->componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

static World* worldOf(const Component* c) {
    return c->gameObject() ? c->gameObject()->world() : nullptr;
}

CoroutineHandle Component::startCoroutine(Coroutine c) {
    World* w = worldOf(this);
    // The component's own enabled flag is not tested, so a disabled component on an active object
    // can still start routines.
    if (!w || !gameObject_->activeInHierarchy() || destroyed_) {
        // Same rule as the engine we mirror: an inactive object cannot start routines.
        Log::warning("Coroutine couldn't be started because the game object '" +
                     (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive!");
        // The refused routine's body never ran, since coroutines start suspended; its frame is
        // freed with c. Awaiting the empty handle continues at once.
        return {};
    }
    return w->coroutines().start(this, std::move(c));
}

CoroutineHandle Component::startCoroutine(const std::string& methodName) {
    const MethodInfo* m = typeInfo_ ? typeInfo_->method(methodName) : nullptr;
    if (!m || !m->routine) {
        Log::error("Coroutine '" + methodName + "' couldn't be started: no such routine on " +
                   (gameObject_ ? gameObject_->name() : std::string("?")));
        return {};
    }
    return startCoroutine(m->routine(*this));
}

void Component::stopCoroutine(const CoroutineHandle& h) {
    // The handle alone picks the routine, so one owned by another component can be stopped here
    // too.
    if (World* w = worldOf(this)) w->coroutines().stop(h);
}

void Component::stopAllCoroutines() {
    if (World* w = worldOf(this)) w->coroutines().stopAll(this);
}

void Component::invoke(const std::string& methodName, float delay) {
    // A rate that is not above zero makes the scheduler drop the call after it has run once.
    invokeRepeating(methodName, delay, -1.0f);
}

void Component::invokeRepeating(const std::string& methodName, float delay, float rate) {
    World* w = worldOf(this);
    const MethodInfo* m = typeInfo_ ? typeInfo_->method(methodName) : nullptr;
    if (!w || !m || !m->call) {
        Log::error("Trying to Invoke method: " + (typeInfo_ ? typeInfo_->name : std::string("?")) + "." +
                   methodName + " couldn't be called.");
        return;
    }
    auto call = m->call;
    // With scaled time 10, delay 2 and rate 0.5, calls fall due at 12, 12.5, 13 and so on. Unlike
    // startCoroutine, this does not require an active object.
    w->coroutines().invoke(this, methodName, delay, rate, [this, call] { call(*this); });
}

void Component::cancelInvoke(const std::string& methodName) {
    // An empty name cancels every pending call of this component; coroutines are untouched.
    if (World* w = worldOf(this)) w->coroutines().cancelInvoke(this, methodName);
}

bool Component::isInvoking(const std::string& methodName) const {
    World* w = worldOf(this);
    return w && w->coroutines().isInvoking(this, methodName);
}

} // namespace engine

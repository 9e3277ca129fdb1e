#pragma once
// Base of every behaviour on a scene object. The engine calls the overridable callbacks in the
// frame order written down in World::frame().

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(const std::string& tag) const;

    // Behaviour switch; the object may still be inactive.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // Loader plumbing: set the flag without callbacks.
    void setEnabledOnly(bool on) { enabled_ = on; }

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    // Timed routines owned by this component.
    CoroutineHandle startCoroutine(Coroutine c);
    // Starts a registered argument-free method that returns a Coroutine, by name.
    CoroutineHandle startCoroutine(const std::string& methodName);
    void stopCoroutine(const CoroutineHandle& h);
    void stopAllCoroutines();
    // Calls a registered argument-free method after `delay` scaled seconds.
    void invoke(const std::string& methodName, float delay);
    void invokeRepeating(const std::string& methodName, float delay, float rate);
    void cancelInvoke(const std::string& methodName = "");
    bool isInvoking(const std::string& methodName = "") const;

    // The reflected type this component was created as (null for unregistered types).
    const TypeInfo* typeInfo() const { return typeInfo_; }
    std::shared_ptr<Component> sharedSelf() { return shared_from_this(); }

    // Lifecycle callbacks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider* other) {}
    virtual void onTriggerStay(Collider* other) {}
    virtual void onTriggerExit(Collider* other) {}
    virtual void onCollisionEnter(const Collision& c) {}
    virtual void onCollisionStay(const Collision& c) {}
    virtual void onCollisionExit(const Collision& c) {}
    // Immediate-mode panels (labels, boxes, buttons) drawn after the UI.
    virtual void onGUI() {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onApplicationFocus(bool focused) {}
    virtual void onApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;
    friend class SceneLoader;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran and onDisable has not yet
    bool destroyed_ = false;
    bool destroying_ = false; // onDestroy is running
    int listIndex_ = -1;      // slot in the world's list of running behaviours
};

// Components that answer a pointer click (buttons, toggles); scripts click through this.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick() = 0;
};

} // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T> T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::getComponentInParent() const {
    return gameObject_->getComponentInParent<T>();
}
} // namespace engine

#pragma once
// A scene object: name, tag, layer, active flag, a Transform and a list of components.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Transform;
class World;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an active object at the origin in the current world.
    static GameObject* create(const std::string& name = "GameObject");

    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    bool compareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
    uint64_t instanceId() const { return id_; }
    World* world() const { return world_; }

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool isDestroyed() const { return destroyed_; }
    // True from the moment its destroy callbacks start (or once it is destroyed).
    bool isBeingDestroyed() const { return destroying_ || destroyed_; }
    std::shared_ptr<GameObject> sharedSelf() { return shared_from_this(); }

    // Adds a component; awake and onEnable run at once when the object is active.
    template <class T, class... A> T* addComponent(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Adds a component by its registered type name; null when the name is unknown.
    Component* addComponent(const std::string& typeName);

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    Component* getComponent(const std::string& typeName) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Survives the next scene loads (applies to the root of this object's hierarchy).
    void dontDestroyOnLoad();
    bool survivesSceneLoad() const;

    // Finds an active object by name, or by a path "Root/Child/Grandchild" from a root.
    static GameObject* find(const std::string& nameOrPath);
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);

    // Path from the root: "Root/Child".
    std::string path() const;

    // Loader plumbing: attach without callbacks while a file is being built, set the flag only.
    void attachComponent(std::shared_ptr<Component> c) { attach(std::move(c)); }
    void setActiveSelfOnly(bool active) { activeSelf_ = active; }
    void keepAcrossLoads(bool keep) { survive_ = keep; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class SceneLoader;
    GameObject();
    void attach(std::shared_ptr<Component> c);
    static bool isGone(const Component* c);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool destroying_ = false; // its destroy callbacks are running
    bool survive_ = false;
    uint64_t id_ = 0;
    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

} // namespace engine

namespace engine {

// Hierarchy access that does not need Transform to be complete here.
const std::vector<Transform*>& childrenOf(const Transform* t);
const Transform* parentOf(const Transform* t);
GameObject* objectOf(const Transform* t);

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (Transform* child : childrenOf(transform_))
        if (auto* c = objectOf(child)->getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* c : getComponents<T>())
        out.push_back(c);
    for (Transform* child : childrenOf(transform_))
        for (T* c : objectOf(child)->getComponentsInChildren<T>(includeInactive))
            out.push_back(c);
    return out;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = parentOf(t))
        if (auto* c = objectOf(t)->getComponent<T>()) return c;
    return nullptr;
}

} // namespace engine

#include "engine/core/Transform.h"

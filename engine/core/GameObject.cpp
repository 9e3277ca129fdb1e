/*
 * Implements scene objects on top of the current World, which creates and lists them, while each
 * object shares ownership of its components and finds its place in the hierarchy through its
 * Transform. Effective activity, scene survival and paths are worked out by walking the parents on
 * each call, so they follow reparenting by themselves. Attaching a component or changing the
 * active flag updates the object first and then tells the world.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

const std::vector<Transform*>& childrenOf(const Transform* t) {
    return t->children();
}
const Transform* parentOf(const Transform* t) {
    return t->parent();
}
GameObject* objectOf(const Transform* t) {
    return t->gameObject();
}

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::create(const std::string& name) {
    World* w = World::current();
    if (!w) {
        Log::error("GameObject::create(\"" + name + "\") without a world");
        return nullptr;
    }
    return w->createObject(name);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_ || destroying_) return;
    // Taken before the flag changes, because the world is given the old effective state and can
    // read the new one from the object. Under an inactive parent both are false.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (world_) world_->activationChanged(this, was);
}

bool GameObject::isGone(const Component* c) {
    return c->isDestroyed();
}

void GameObject::attach(std::shared_ptr<Component> c) {
    // Owner and type are set before the world is told, so whatever it calls can rely on them.
    // push_back may reallocate, so do not add components while looping over components().
    c->gameObject_ = this;
    c->typeInfo_ = TypeRegistry::instance().typeOf(*c);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (world_) world_->componentAttached(raw);
}

Component* GameObject::addComponent(const std::string& typeName) {
    auto c = TypeRegistry::instance().create(typeName);
    if (!c) {
        Log::error("Unknown component type \"" + typeName + "\"");
        return nullptr;
    }
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

Component* GameObject::getComponent(const std::string& typeName) const {
    const TypeInfo* want = TypeRegistry::instance().find(typeName);
    if (!want) return nullptr;
    // Derived types match too, and the first match in the list wins.
    for (auto& c : components_)
        if (!c->isDestroyed() && c->typeInfo() && c->typeInfo()->isA(want)) return c.get();
    return nullptr;
}

void GameObject::dontDestroyOnLoad() {
    GameObject* root = transform_->root()->gameObject();
    // Only the root's flag counts, since survivesSceneLoad() reads it from the current root: an
    // object moved under another root follows that one.
    root->survive_ = true;
}

bool GameObject::survivesSceneLoad() const {
    const Transform* t = transform_;
    while (t->parent())
        t = t->parent();
    return t->gameObject()->survive_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_->parent(); t; t = t->parent())
        p = t->gameObject()->name() + "/" + p;
    return p;
}

GameObject* GameObject::find(const std::string& nameOrPath) {
    World* w = World::current();
    if (!w) return nullptr;
    auto slash = nameOrPath.find('/');
    // A plain name matches at any depth; the first active one in the world's object order is
    // returned.
    if (slash == std::string::npos) {
        for (auto& go : w->objects())
            if (!go->destroyed_ && go->name_ == nameOrPath && go->activeInHierarchy()) return go.get();
        return nullptr;
    }
    std::string rootName = nameOrPath.substr(0, slash);
    std::string rest = nameOrPath.substr(slash + 1);
    if (rootName.empty()) { // "/Root/Child" names a root explicitly
        // "/A/B" arrives here as "A/B" and splits into root A and rest B. "/A" has no second
        // slash, so rest is empty and the root itself is the match.
        auto s2 = rest.find('/');
        rootName = rest.substr(0, s2);
        rest = s2 == std::string::npos ? "" : rest.substr(s2 + 1);
    }
    for (GameObject* root : w->rootObjects()) {
        // Root names may repeat: when one root lacks the child, or the match is inactive, the
        // search goes on with the next.
        if (root->name_ != rootName) continue;
        Transform* t = rest.empty() ? root->transform_ : root->transform_->find(rest);
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::findWithTag(const std::string& tag) {
    World* w = World::current();
    if (!w) return nullptr;
    for (auto& go : w->objects())
        if (!go->destroyed_ && go->tag_ == tag && go->activeInHierarchy()) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    World* w = World::current();
    if (!w) return out;
    for (auto& go : w->objects())
        if (!go->destroyed_ && go->tag_ == tag && go->activeInHierarchy()) out.push_back(go.get());
    return out;
}

} // namespace engine

/*
 * Looks up component types and their members, and registers the accessors of Transform. The
 * registry owns one TypeInfo per name and indexes the same objects by C++ type, so a type can be
 * compared by pointer. Member lookups start at the type asked and follow its base links upward, so
 * types have to be registered before lookups can find them.
 */
#include "engine/core/Reflection.h"

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

// The most derived type is searched first, so a field registered again under the same name hides
// the one of its base. The pointer leads into the type's vector and lasts only while that vector
// is unchanged.
const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

const StaticFieldInfo* TypeInfo::staticField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& s : t->statics)
            if (s.name == n) return &s;
    return nullptr;
}

// A type counts as its own kind. A null argument gives false, because the walk ends before it
// would compare null.
bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, so registration does not depend on the order in which static objects are
    // initialised.
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::typeOf(const Component& c) const {
    // The lookup is by the exact class with no walk to a base, so a class that is not registered
    // itself gives null.
    return find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    // The map is ordered by name, so the list comes out sorted by name.
    for (auto& [n, t] : byName_)
        out.push_back(t.get());
    return out;
}

std::shared_ptr<Component> TypeRegistry::create(const std::string& name) const {
    const TypeInfo* t = find(name);
    // Null covers both an unknown name and a type without a factory, such as an abstract one.
    return t && t->create ? t->create() : nullptr;
}

// A property with a null setter gets no set function, so the scene loader reports it as read-only
// and saving leaves it out. "rotation" and "eulerAngles" go through the same accessors, as do
// their local forms. The name, tag, layer and active entries act on the game object that owns the
// transform.
void registerCoreTypes() {
    // Transform values reach dumps and scripts as properties; files set them on the object itself.
    TypeRegistry::instance()
        .add<Transform>("Transform")
        .property<Vector3>(
            "position", [](Transform& t) { return t.position(); },
            [](Transform& t, const Vector3& v) { t.setPosition(v); })
        .property<Vector3>(
            "rotation", [](Transform& t) { return t.eulerAngles(); },
            [](Transform& t, const Vector3& v) { t.setEulerAngles(v); })
        .property<Vector3>(
            "eulerAngles", [](Transform& t) { return t.eulerAngles(); },
            [](Transform& t, const Vector3& v) { t.setEulerAngles(v); })
        .property<Vector3>(
            "localPosition", [](Transform& t) { return t.localPosition(); },
            [](Transform& t, const Vector3& v) { t.setLocalPosition(v); })
        .property<Vector3>(
            "localRotation", [](Transform& t) { return t.localEulerAngles(); },
            [](Transform& t, const Vector3& v) { t.setLocalEulerAngles(v); })
        .property<Vector3>(
            "localEulerAngles", [](Transform& t) { return t.localEulerAngles(); },
            [](Transform& t, const Vector3& v) { t.setLocalEulerAngles(v); })
        .property<Vector3>(
            "localScale", [](Transform& t) { return t.localScale(); },
            [](Transform& t, const Vector3& v) { t.setLocalScale(v); })
        .property<Vector3>(
            "lossyScale", [](Transform& t) { return t.lossyScale(); }, nullptr)
        .property<Vector3>(
            "forward", [](Transform& t) { return t.forward(); }, nullptr)
        .property<bool>(
            "active", [](Transform& t) { return t.gameObject()->activeSelf(); },
            [](Transform& t, const bool& v) { t.gameObject()->setActive(v); })
        .property<bool>(
            "activeInHierarchy", [](Transform& t) { return t.gameObject()->activeInHierarchy(); }, nullptr)
        .property<std::string>(
            "name", [](Transform& t) { return t.gameObject()->name(); },
            [](Transform& t, const std::string& v) { t.gameObject()->setName(v); })
        .property<std::string>(
            "tag", [](Transform& t) { return t.gameObject()->tag(); },
            [](Transform& t, const std::string& v) { t.gameObject()->setTag(v); })
        .property<int>(
            "layer", [](Transform& t) { return t.gameObject()->layer(); },
            [](Transform& t, const int& v) { t.gameObject()->setLayer(v); })
        .property<int>(
            "childCount", [](Transform& t) { return t.childCount(); }, nullptr);
}

} // namespace engine

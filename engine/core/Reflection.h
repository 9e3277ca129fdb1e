#pragma once
// The one registry of component types: their names, designer settings, public state, argument-free
// methods and their classes' static fields. Scene loading, template instantiation, the content
// checker and the automation dumps all read it.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class Component;
using json = nlohmann::json;

enum class FieldRole { Setting, State };

struct FieldInfo {
    std::string name;
    FieldRole role = FieldRole::Setting;
    std::function<json(Component&, SaveContext&)> get;
    // Returns an empty string on success, else why the value does not fit.
    std::function<std::string(Component&, const json&, LoadContext&)> set;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
    // Set for methods that are timed routines (started through startCoroutine by name).
    std::function<Coroutine(Component&)> routine;
};

struct StaticFieldInfo {
    std::string name;
    std::function<json(SaveContext&)> get;
    std::function<std::string(const json&, LoadContext&)> set;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::shared_ptr<Component>()> create; // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;

    // Searches this type and its bases.
    const FieldInfo* field(const std::string& n) const;
    const MethodInfo* method(const std::string& n) const;
    const StaticFieldInfo* staticField(const std::string& n) const;
    bool isA(const TypeInfo* other) const;
};

template <class T> class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T> TypeBuilder<T> add(const std::string& name);
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index t) const;
    // The most derived registered type of a live component.
    const TypeInfo* typeOf(const Component& c) const;
    std::vector<const TypeInfo*> all() const;
    std::shared_ptr<Component> create(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    friend class TypeBuilderBase;
    template <class T> friend class TypeBuilder;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B> TypeBuilder& base() {
        info_.base = TypeRegistry::instance().find(std::type_index(typeid(B)));
        return *this;
    }
    // A designer setting (set in scene files) or public state (readable by dumps, settable by scripts).
    template <class V>
    TypeBuilder& field(const std::string& name, V T::*member, FieldRole role = FieldRole::Setting) {
        FieldInfo f;
        f.name = name;
        f.role = role;
        f.get = [member](Component& c, SaveContext& ctx) {
            return FieldCodec<V>::toJson(static_cast<T&>(c).*member, ctx);
        };
        f.set = [member](Component& c, const json& j, LoadContext& ctx) {
            return FieldCodec<V>::fromJson(j, static_cast<T&>(c).*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class V> TypeBuilder& state(const std::string& name, V T::*member) {
        return field(name, member, FieldRole::State);
    }
    // A property backed by accessors (for values kept elsewhere, such as a body's velocity).
    template <class V>
    TypeBuilder& property(const std::string& name, std::function<V(T&)> getter,
                          std::function<void(T&, const V&)> setter, FieldRole role = FieldRole::State) {
        FieldInfo f;
        f.name = name;
        f.role = role;
        f.get = [getter](Component& c, SaveContext& ctx) {
            return FieldCodec<V>::toJson(getter(static_cast<T&>(c)), ctx);
        };
        if (setter) {
            f.set = [getter, setter](Component& c, const json& j, LoadContext& ctx) {
                // The value lives on the heap: a reference inside it is filled in by a fixup after
                // the whole file is read, and only then is the setter applied.
                auto v = std::make_shared<V>(getter(static_cast<T&>(c)));
                std::string err = FieldCodec<V>::fromJson(j, *v, ctx);
                if (err.empty()) ctx.afterResolve([&c, setter, v] { setter(static_cast<T&>(c), *v); });
                return err;
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class R> TypeBuilder& method(const std::string& name, R (T::*fn)()) {
        MethodInfo m;
        m.name = name;
        if constexpr (std::is_same_v<R, Coroutine>) {
            m.routine = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        } else {
            m.call = [fn](Component& c) { (void)(static_cast<T&>(c).*fn)(); };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class V> TypeBuilder& staticField(const std::string& name, V* ptr) {
        StaticFieldInfo s;
        s.name = name;
        s.get = [ptr](SaveContext& ctx) { return FieldCodec<V>::toJson(*ptr, ctx); };
        s.set = [ptr](const json& j, LoadContext& ctx) { return FieldCodec<V>::fromJson(j, *ptr, ctx); };
        info_.statics.push_back(std::move(s));
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T> TypeBuilder<T> TypeRegistry::add(const std::string& name) {
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<TypeInfo>();
    TypeInfo& info = *slot;
    info = TypeInfo{};
    info.name = name;
    info.type = std::type_index(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    }
    byType_[info.type] = &info;
    return TypeBuilder<T>(info);
}

// Registers the engine core's own component types (Transform).
void registerCoreTypes();

} // namespace engine

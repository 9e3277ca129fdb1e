/*
 * Maps C++ field types to JSON through one template, FieldCodec, whose specialisation is picked at
 * compile time from the field's type. fromJson returns an empty string on success or an error
 * text, which lists and records prefix with the element or field it came from. Lists and records
 * call the codecs of their parts, so nested types need no code of their own. References are only
 * shape-checked while reading: the lookup is queued in LoadContext::fixups with the address of the
 * field, so that field must stay where it is until the queue has run.
 */
#pragma once
// How each kind of reflected value reads from and writes to JSON (scene files, templates, dumps).
// References to objects are ids within a file, resolved after the whole file is read.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"

namespace engine {

using json = nlohmann::json;
class GameObject;
class Component;

// State shared by the codecs during one load. The codecs here only add to fixups; the owner of the
// context has to run them once objects is complete, and then run after. The context must outlive
// its fixups, since they hold a reference to it.
struct LoadContext {
    std::unordered_map<int64_t, GameObject*> objects; // file id -> created object
    std::vector<std::function<std::string()>> fixups; // reference resolutions, run after all objects exist
    std::vector<std::function<void()>> after;         // property setters that need resolved values

    void afterResolve(std::function<void()> f) { after.push_back(std::move(f)); }
    // Resolves a reference value: {"ref": id} (file object) or {"instance": id} (live object).
    // Returns the object or null; `error` is set when the value names nothing.
    GameObject* resolveObject(const json& j, std::string& error) const;
};

// ids has to be filled before the first toJson call, because it decides whether a reference is
// written as a file id or as a live instance id.
struct SaveContext {
    enum class Mode { File, Dump } mode = Mode::File;
    std::unordered_map<const GameObject*, int64_t> ids; // objects inside the saved subtree
    json reference(const GameObject* go) const;
};

// Names a template by resource name (content/templates/<name>.json); instantiated at run time.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// Has no body, so a field of an unsupported type fails to compile. The second parameter carries
// the enable_if conditions of the specialisations.
template <class T, class = void> struct FieldCodec;

namespace detail {
std::string typeError(const char* expected, const json& j);
// A short, bounded rendering of a value for error lines.
std::string brief(const json& j, size_t maxBytes = 60);
std::string rangeError(const char* type, const json& j);
// out is written only on success. A boolean counts as 0 or 1.
template <class T> std::string expectNumber(const json& j, T& out) {
    if (j.is_boolean()) {
        out = static_cast<T>(j.get<bool>());
        return {};
    }
    if (!j.is_number()) return typeError("a number", j);
    if constexpr (std::is_integral_v<T>) {
        // Values the field cannot hold are errors, never a silent wrap (or undefined behaviour).
        using L = std::numeric_limits<T>;
        if (j.is_number_float()) {
            const double d = j.get<double>();
            // Powers of two are exact in double, while the largest int64_t is not. For uint8_t hi
            // is 256: 255.0 is stored, 256.0 is out of range and 3.5 is refused as not an integer.
            const double hi = std::ldexp(1.0, L::digits); // first value past the type's range
            const double lo = L::is_signed ? -hi : 0.0;
            // Written as a negated test so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(d >= lo && d < hi)) return rangeError("the field's integer type", j);
            if (d != std::trunc(d)) return typeError("an integer", j);
            out = static_cast<T>(d);
        } else if (j.is_number_unsigned()) {
            // The parser stores non-negative integers as unsigned, so ordinary positive numbers
            // take this path; 300 for a uint8_t field stops here.
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(L::max())) return rangeError("the field's integer type", j);
            out = static_cast<T>(u);
        } else {
            // Negative numbers come here, and so do signed values that code has put into the JSON,
            // which may be positive; both ends are therefore checked.
            const int64_t v = j.get<int64_t>();
            if constexpr (L::is_signed) {
                if (v < static_cast<int64_t>(L::min()) || v > static_cast<int64_t>(L::max()))
                    return rangeError("the field's integer type", j);
            } else {
                if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(L::max()))
                    return rangeError("the field's integer type", j);
            }
            out = static_cast<T>(v);
        }
        return {};
    } else {
        // A float field cannot hold 1e300: refuse it rather than keep an infinity that saves as null.
        const double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return rangeError("the field's number type", j);
        out = static_cast<T>(d);
        return {};
    }
}
std::string readFloats(const json& j, float* out, size_t n, const char* what);
json componentRef(const Component* c, SaveContext& ctx);
// Resolves {"ref": id, "component": "Type"} to a component of the named or the wanted type.
Component* resolveComponent(GameObject* go, const json& j, const std::type_info& want);

// True for a type with a member named reflectRecord. Without one the decltype is ill-formed and
// the primary template, which is false, gets chosen. This is what selects the record codec below.
template <class T, class = void> struct HasRecordReflect : std::false_type {};
template <class T> struct HasRecordReflect<T, std::void_t<decltype(T::reflectRecord)>> : std::true_type {};
} // namespace detail

template <> struct FieldCodec<bool> {
    static json toJson(const bool& v, SaveContext&) { return v; }
    static std::string fromJson(const json& j, bool& v, LoadContext&) {
        // A non-zero integer reads as true; 1.0 is refused, because JSON keeps it as a float.
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer())
            v = j.get<int64_t>() != 0;
        else
            return detail::typeError("a boolean", j);
        return {};
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static json toJson(const T& v, SaveContext&) { return v; }
    static std::string fromJson(const json& j, T& v, LoadContext&) { return detail::expectNumber(j, v); }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Enums are stored as numbers, so renumbering the enumerators changes what existing files
    // mean.
    static json toJson(const T& v, SaveContext&) { return static_cast<int>(v); }
    static std::string fromJson(const json& j, T& v, LoadContext&) {
        int i = 0;
        auto e = detail::expectNumber(j, i);
        if (e.empty()) v = static_cast<T>(i);
        return e;
    }
};

template <> struct FieldCodec<std::string> {
    static json toJson(const std::string& v, SaveContext&) { return v; }
    static std::string fromJson(const json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) return detail::typeError("a string", j);
        v = j.get<std::string>();
        return {};
    }
};

template <> struct FieldCodec<Vector2> {
    static json toJson(const Vector2& v, SaveContext&) { return json::array({v.x, v.y}); }
    static std::string fromJson(const json& j, Vector2& v, LoadContext&) {
        return detail::readFloats(j, &v.x, 2, "[x, y]");
    }
};
template <> struct FieldCodec<Vector3> {
    static json toJson(const Vector3& v, SaveContext&) { return json::array({v.x, v.y, v.z}); }
    static std::string fromJson(const json& j, Vector3& v, LoadContext&) {
        return detail::readFloats(j, &v.x, 3, "[x, y, z]");
    }
};
template <> struct FieldCodec<Vector4> {
    static json toJson(const Vector4& v, SaveContext&) { return json::array({v.x, v.y, v.z, v.w}); }
    static std::string fromJson(const json& j, Vector4& v, LoadContext&) {
        return detail::readFloats(j, &v.x, 4, "[x, y, z, w]");
    }
};
// Quaternions read as Euler angles [x, y, z] or as [x, y, z, w]; they are written as [x, y, z, w].
template <> struct FieldCodec<Quaternion> {
    static json toJson(const Quaternion& q, SaveContext&) { return json::array({q.x, q.y, q.z, q.w}); }
    static std::string fromJson(const json& j, Quaternion& q, LoadContext&);
};
// Colours read as [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<Color> {
    static json toJson(const Color& c, SaveContext&) { return json::array({c.r, c.g, c.b, c.a}); }
    static std::string fromJson(const json& j, Color& c, LoadContext&);
};
template <> struct FieldCodec<Rect> {
    static json toJson(const Rect& r, SaveContext&) { return json::array({r.x, r.y, r.width, r.height}); }
    static std::string fromJson(const json& j, Rect& r, LoadContext&) {
        return detail::readFloats(j, &r.x, 4, "[x, y, width, height]");
    }
};

template <> struct FieldCodec<TemplateRef> {
    static json toJson(const TemplateRef& t, SaveContext&) {
        return t.name.empty() ? json(nullptr) : json(t.name);
    }
    static std::string fromJson(const json& j, TemplateRef& t, LoadContext&);
};

template <class T> struct FieldCodec<std::vector<T>> {
    static json toJson(const std::vector<T>& v, SaveContext& ctx) {
        json a = json::array();
        for (auto& e : v)
            a.push_back(FieldCodec<T>::toJson(e, ctx));
        return a;
    }
    static std::string fromJson(const json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return detail::typeError("a list", j);
        // Clearing first gives the elements fresh default values, so nothing of the old list shows
        // through in records that leave fields out.
        v.clear();
        // The size is set before any element is read because reference elements queue fixups
        // holding their address, and growing the list step by step could move them. For the same
        // reason the list must not be resized until the fixups have run.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto err = FieldCodec<T>::fromJson(j[i], v[i], ctx);
            // Positions count from 0: a bad third number gives "element 2: expected a number, got
            // ...".
            if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
        }
        return {};
    }
};

// Object and component references.
template <class T> struct FieldCodec<Ref<T>> {
    static json toJson(const Ref<T>& r, SaveContext& ctx);
    static std::string fromJson(const json& j, Ref<T>& r, LoadContext& ctx);
};

// Assets by resource name.
template <class T> struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static json toJson(const std::shared_ptr<T>& a, SaveContext&) {
        return a ? json(a->name) : json(nullptr);
    }
    static std::string fromJson(const json& j, std::shared_ptr<T>& a, LoadContext&) {
        if (j.is_null()) {
            a = nullptr;
            return {};
        }
        if (!j.is_string()) return detail::typeError("a resource name", j);
        // Assigned before the check, so an unknown name leaves the field null.
        a = Resources::load<T>(j.get<std::string>());
        if (!a) return "unknown resource \"" + j.get<std::string>() + "\"";
        return {};
    }
};

// Plain records (traffic data and the like) with `static void reflectRecord(RecordFields<T>&)`.
template <class S> class RecordFields {
public:
    // Wraps the member pointer in two lambdas, which hides the member's type V and lets one list
    // hold fields of different types. Returns the object so that calls can be chained.
    template <class V> RecordFields& field(const std::string& name, V S::*member) {
        entries.push_back(
            {name, [member](const S& s, SaveContext& ctx) { return FieldCodec<V>::toJson(s.*member, ctx); },
             [member](const json& j, S& s, LoadContext& ctx) {
                 return FieldCodec<V>::fromJson(j, s.*member, ctx);
             }});
        return *this;
    }
    struct Entry {
        std::string name;
        std::function<json(const S&, SaveContext&)> get;
        std::function<std::string(const json&, S&, LoadContext&)> set;
    };
    std::vector<Entry> entries;
};

template <class S> struct FieldCodec<S, std::enable_if_t<detail::HasRecordReflect<S>::value>> {
    static const RecordFields<S>& fields() {
        // Built once, on first use, and shared by later loads and saves of S, so reflectRecord
        // must not depend on the file being handled.
        static RecordFields<S> f = [] {
            RecordFields<S> r;
            S::reflectRecord(r);
            return r;
        }();
        return f;
    }
    static json toJson(const S& s, SaveContext& ctx) {
        json o = json::object();
        for (auto& e : fields().entries)
            o[e.name] = e.get(s, ctx);
        return o;
    }
    static std::string fromJson(const json& j, S& s, LoadContext& ctx) {
        if (!j.is_object()) return detail::typeError("an object", j);
        // Walks the JSON's keys, not the field list: a field the JSON leaves out keeps its current
        // value, while a key that matches no field is an error.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const typename RecordFields<S>::Entry* entry = nullptr;
            for (auto& e : fields().entries)
                if (e.name == it.key()) entry = &e;
            if (!entry) return "unknown field \"" + it.key() + "\"";
            auto err = entry->set(it.value(), s, ctx);
            // The prefixes add up to a path to the fault, such as "lanes: element 2: ..." for a
            // list field named lanes.
            if (!err.empty()) return it.key() + ": " + err;
        }
        return {};
    }
};

} // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T> json FieldCodec<Ref<T>>::toJson(const Ref<T>& r, SaveContext& ctx) {
    T* p = r.get();
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return ctx.reference(p);
    } else {
        return detail::componentRef(p, ctx);
    }
}

// Only the shape is checked here, so a malformed reference is reported at once with its field. A
// missing object or component comes to light when the fixup runs, without that prefix.
template <class T> std::string FieldCodec<Ref<T>>::fromJson(const json& j, Ref<T>& r, LoadContext& ctx) {
    if (j.is_null()) {
        r = nullptr;
        return {};
    }
    if (!j.is_object() || (!j.contains("ref") && !j.contains("instance")))
        return detail::typeError("a reference {\"ref\": id}", j);
    if (j.contains("component") && !j["component"].is_string())
        return "\"component\" must be a type name, got " + detail::brief(j["component"]);
    // The fixup owns a copy because the parsed document may be gone when it runs; target and ctx
    // are not copied and have to outlive it.
    json copy = j;
    Ref<T>* target = &r;
    // Resolved after the whole file is read, so references may point forward.
    ctx.fixups.push_back([copy, target, &ctx]() -> std::string {
        std::string err;
        GameObject* go = ctx.resolveObject(copy, err);
        if (!go) return err;
        if constexpr (std::is_same_v<T, GameObject>) {
            *target = Ref<GameObject>(go);
        } else {
            Component* c = detail::resolveComponent(go, copy, typeid(T));
            // resolveComponent() may return null or, for a named type, a component that is not a
            // T; the cast sends both to the error below.
            T* t = dynamic_cast<T*>(c);
            if (!t)
                return "object " + detail::brief(copy) + " has no " +
                       (copy.contains("component") && copy["component"].is_string()
                            ? copy["component"].get<std::string>()
                            : std::string("matching")) +
                       " component";
            *target = Ref<T>(t);
        }
        return {};
    });
    return {};
}

} // namespace engine

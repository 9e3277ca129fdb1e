#include "engine/core/FieldCodec.h"

#include <cstdio>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

GameObject* LoadContext::resolveObject(const json& j, std::string& error) const {
    if (j.contains("ref")) {
        if (!j["ref"].is_number_integer()) {
            error = "reference id must be an integer, got " + j["ref"].dump();
            return nullptr;
        }
        auto it = objects.find(j["ref"].get<int64_t>());
        if (it == objects.end()) {
            error = "dangling reference to object id " + j["ref"].dump();
            return nullptr;
        }
        return it->second;
    }
    if (j.contains("instance") && j["instance"].is_number_integer()) {
        World* w = World::current();
        GameObject* go = w ? w->findByInstanceId(j["instance"].get<uint64_t>()) : nullptr;
        // A reference to an object that no longer exists simply reads as none.
        if (!go) error.clear();
        return go;
    }
    error = "not a reference: " + j.dump();
    return nullptr;
}

json SaveContext::reference(const GameObject* go) const {
    if (!go) return nullptr;
    if (mode == Mode::Dump) return go->path();
    auto it = ids.find(go);
    if (it != ids.end()) return json{{"ref", it->second}};
    return json{{"instance", go->instanceId()}};
}

namespace detail {

std::string typeError(const char* expected, const json& j) {
    std::string got = j.dump();
    if (got.size() > 60) got = got.substr(0, 57) + "...";
    return std::string("expected ") + expected + ", got " + got;
}

std::string readFloats(const json& j, float* out, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n) return typeError(what, j);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return typeError(what, j);
        out[i] = j[i].get<float>();
    }
    return {};
}

json componentRef(const Component* c, SaveContext& ctx) {
    json r = ctx.reference(c->gameObject());
    if (ctx.mode == SaveContext::Mode::Dump) {
        return c->typeInfo() ? json(r.get<std::string>() + ":" + c->typeInfo()->name) : r;
    }
    if (c->typeInfo()) r["component"] = c->typeInfo()->name;
    return r;
}

Component* resolveComponent(GameObject* go, const json& j, const std::type_info& want) {
    if (j.contains("component") && j["component"].is_string()) {
        return go->getComponent(j["component"].get<std::string>());
    }
    // No type named: the first component of the wanted type.
    for (auto& c : go->components()) {
        if (c->isDestroyed()) continue;
        const std::type_info& t = typeid(*c);
        if (t == want) return c.get();
    }
    const TypeInfo* wantInfo = TypeRegistry::instance().find(std::type_index(want));
    for (auto& c : go->components())
        if (!c->isDestroyed() && wantInfo && c->typeInfo() && c->typeInfo()->isA(wantInfo)) return c.get();
    return nullptr;
}

} // namespace detail

std::string FieldCodec<Quaternion>::fromJson(const json& j, Quaternion& q, LoadContext&) {
    if (j.is_array() && j.size() == 3) {
        Vector3 e;
        auto err = detail::readFloats(j, &e.x, 3, "[x, y, z] or [x, y, z, w]");
        if (err.empty()) q = Quaternion::euler(e);
        return err;
    }
    auto err = detail::readFloats(j, &q.x, 4, "[x, y, z] or [x, y, z, w]");
    if (err.empty()) q = q.normalized();
    return err;
}

std::string FieldCodec<Color>::fromJson(const json& j, Color& c, LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#')
            ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) return detail::typeError("a colour \"#RRGGBB\"", j);
        c = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        return {};
    }
    if (j.is_array() && j.size() == 3) {
        c.a = 1.0f;
        return detail::readFloats(j, &c.r, 3, "[r, g, b, a]");
    }
    return detail::readFloats(j, &c.r, 4, "[r, g, b, a]");
}

std::string FieldCodec<TemplateRef>::fromJson(const json& j, TemplateRef& t, LoadContext&) {
    if (j.is_null()) {
        t.name.clear();
        return {};
    }
    if (!j.is_string()) return detail::typeError("a template name", j);
    if (!Resources::hasTemplate(j.get<std::string>()))
        return "unknown template \"" + j.get<std::string>() + "\"";
    t.name = j.get<std::string>();
    return {};
}

} // namespace engine

/*
 * Does the untemplated part of moving field values to and from JSON: references, error texts,
 * float arrays, and the types that accept more than one JSON shape. Saving turns a reference into
 * a file id, a live instance id or, in a dump, a readable path. The readers return an empty string
 * on success and an error text otherwise, which callers pass up. Looking up a file id needs
 * LoadContext::objects to be filled, so the header's codecs queue that step.
 */
#include "engine/core/FieldCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

// Null has two meanings, told apart by error: a text means a broken reference, an empty string
// means the live object has gone. "ref" wins when both keys are present.
GameObject* LoadContext::resolveObject(const json& j, std::string& error) const {
    if (j.contains("ref")) {
        if (!j["ref"].is_number_integer()) {
            error = "reference id must be an integer, got " + detail::brief(j["ref"]);
            return nullptr;
        }
        auto it = objects.find(j["ref"].get<int64_t>());
        if (it == objects.end()) {
            error = "dangling reference to object id " + detail::brief(j["ref"]);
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
    error = "not a reference: " + detail::brief(j);
    return nullptr;
}

json SaveContext::reference(const GameObject* go) const {
    if (!go) return nullptr;
    if (mode == Mode::Dump) return go->path();
    // An object with id 7 in ids gives {"ref": 7}. One outside the saved subtree gives its
    // instance id, which can be looked up only while that object is in the current world.
    auto it = ids.find(go);
    if (it != ids.end()) return json{{"ref", it->second}};
    return json{{"instance", go->instanceId()}};
}

namespace detail {

namespace {
// Depth and length are bounded: a value from a damaged file may be huge or nested very deep.
void appendBrief(const json& j, std::string& out, size_t budget, int depth) {
    // Stops new values once the budget is reached, but one long string is still added whole and
    // open brackets are still closed, so brief() makes the final cut.
    if (out.size() >= budget) return;
    if (j.is_array() || j.is_object()) {
        const bool isArray = j.is_array();
        out += isArray ? '[' : '{';
        // Nesting stops at the fourth level: [[[[1]]]] prints as [[[[...]]]].
        if (depth >= 3 && !j.empty()) out += "...";
        bool first = true;
        for (auto it = j.begin(); depth < 3 && it != j.end() && out.size() < budget; ++it) {
            if (!first) out += ',';
            first = false;
            if (!isArray) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
            appendBrief(it.value(), out, budget, depth + 1);
        }
        out += isArray ? ']' : '}';
        return;
    }
    out += j.dump(-1, ' ', false, json::error_handler_t::replace);
}
} // namespace

std::string brief(const json& j, size_t maxBytes) {
    std::string out;
    appendBrief(j, out, maxBytes, 0);
    if (out.size() > maxBytes) {
        // With the default 60 the cut starts at byte 57, leaving room for the dots. If byte 57
        // continues a two-byte character, the cut moves to 56 and the result has 59 bytes.
        size_t cut = maxBytes - 3;
        // Never cut a UTF-8 sequence in half: error lines may end up inside JSON output.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

std::string typeError(const char* expected, const json& j) {
    return std::string("expected ") + expected + ", got " + brief(j);
}

std::string rangeError(const char* type, const json& j) {
    return brief(j) + " is out of range for " + type;
}

// out must point to n consecutive floats. Callers pass the address of a struct's first member, so
// its members have to be declared in the JSON order. Values are stored as they are read: if the
// third is bad, the first two have already changed.
std::string readFloats(const json& j, float* out, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n) return typeError(what, j);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return typeError(what, j);
        const double d = j[i].get<double>();
        // Compared as double, because converting a double beyond float's range is undefined
        // behaviour.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return rangeError("a float", j[i]);
        out[i] = static_cast<float>(d);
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

// A named component is looked up by name alone, so want is not checked on that path and the caller
// has to cast the result. Without a name, an exact type match beats a derived one even when the
// derived one comes first, hence the two passes.
Component* resolveComponent(GameObject* go, const json& j, const std::type_info& want) {
    if (j.contains("component") && j["component"].is_string()) {
        return go->getComponent(j["component"].get<std::string>());
    }
    // No type named: the first component of the wanted type.
    for (auto& c : go->components()) {
        if (c->isDestroyed()) continue;
        const Component& component = *c;
        if (typeid(component) == want) return c.get();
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
    // Lists of any other length end here too and fail with a message that names both shapes.
    auto err = detail::readFloats(j, &q.x, 4, "[x, y, z] or [x, y, z, w]");
    if (err.empty()) q = q.normalized();
    return err;
}

std::string FieldCodec<Color>::fromJson(const json& j, Color& c, LoadContext&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // This check keeps std::stoi below from throwing. The mask keeps negative char values away
        // from isxdigit, which is undefined for them.
        const bool shapeOk =
            (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(ch & 0xFF); });
        if (!shapeOk) return detail::typeError("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
        auto byte = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1.
        c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        return {};
    }
    if (j.is_array() && j.size() == 3) {
        Color rgb;
        auto err = detail::readFloats(j, &rgb.r, 3, "[r, g, b] or [r, g, b, a]");
        if (err.empty()) c = Color(rgb.r, rgb.g, rgb.b, 1.0f);
        return err;
    }
    return detail::readFloats(j, &c.r, 4, "[r, g, b] or [r, g, b, a]");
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

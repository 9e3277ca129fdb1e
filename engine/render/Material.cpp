/*
 * Stores a material's colours, textures and floats by property name and converts the whole to and
 * from JSON. The main colour and texture live in the same maps under "_Color" and "_MainTex", but
 * get their own JSON entries. Textures are written as resource names and looked up again through
 * Resources on loading. The field codec at the end decides whether a reference to a material is
 * saved as a name or as an inline object.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

// A missing colour reads as white and a missing float as 0, so only HasProperty() tells an unset
// property from one set to that value.
Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::white() : it->second;
}

// Null erases the entry instead of storing it, since toJson() reads each texture's name without a
// null check.
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
    if (t)
        textures_[name] = std::move(t);
    else
        textures_.erase(name);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    return colors_.count(name) || textures_.count(name) || floats_.count(name);
}

nlohmann::json Material::toJson() const {
    SaveContext ctx;
    json j = json::object();
    if (!name.empty()) j["name"] = name;
    j["shader"] = shader;
    // A negative queue is left out, and loading then keeps the default.
    if (renderQueue >= 0) j["renderQueue"] = renderQueue;
    j["color"] = FieldCodec<Color>::toJson(color(), ctx);
    if (auto t = mainTexture()) j["mainTexture"] = t->name;
    if (!(mainTextureScale == Vector2{1, 1}))
        j["mainTextureScale"] = FieldCodec<Vector2>::toJson(mainTextureScale, ctx);
    if (!(mainTextureOffset == Vector2{0, 0}))
        j["mainTextureOffset"] = FieldCodec<Vector2>::toJson(mainTextureOffset, ctx);
    json colors = json::object(), textures = json::object(), floats = json::object();
    // "_Color" was already written as "color" and "_MainTex" as "mainTexture", so both are skipped
    // in the general maps.
    for (auto& [k, c] : colors_)
        if (k != "_Color") colors[k] = FieldCodec<Color>::toJson(c, ctx);
    for (auto& [k, t] : textures_)
        if (k != "_MainTex") textures[k] = t->name;
    for (auto& [k, f] : floats_)
        floats[k] = f;
    if (!colors.empty()) j["colors"] = colors;
    if (!textures.empty()) j["textures"] = textures;
    if (!floats.empty()) j["floats"] = floats;
    return j;
}

// Fills a fresh material and returns it only once every entry has been read, so a failure gives
// null and never a half-loaded one. Wrong types and unknown keys are errors, while an unknown
// shader only logs a warning.
std::shared_ptr<Material> Material::fromJson(const nlohmann::json& j, std::string* error,
                                             bool strictTextures) {
    auto fail = [error](const std::string& why) -> std::shared_ptr<Material> {
        if (error) *error = why;
        return nullptr;
    };
    if (!j.is_object()) return fail("a material must be a JSON object");
    static const char* known[] = {"name",        "shader", "renderQueue",      "color",
                                  "mainTexture", "colors", "mainTextureScale", "mainTextureOffset",
                                  "textures",    "floats"};
    // Rejecting unknown keys catches misspellings: "colour" fails here rather than being silently
    // ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || it.key() == k;
        if (!ok) return fail("unknown material entry \"" + it.key() + "\"");
    }
    auto m = std::make_shared<Material>();
    LoadContext ctx;
    // The name is read first because later warnings quote it.
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("\"name\" must be a string");
        m->name = j["name"].get<std::string>();
    }
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return fail("\"shader\" must be a string");
        m->shader = j["shader"].get<std::string>();
        if (!Shader::exists(m->shader))
            Log::warning("Material \"" + m->name + "\": unknown shader \"" + m->shader + "\"");
    }
    if (j.contains("renderQueue")) {
        if (!j["renderQueue"].is_number_integer()) return fail("\"renderQueue\" must be an integer");
        m->renderQueue = j["renderQueue"].get<int>();
    }
    // Returns false after fail() has stored the message; the null from fail() is dropped, so the
    // caller must return null itself.
    auto readColor = [&](const json& v, const std::string& key) -> bool {
        Color c;
        std::string e = FieldCodec<Color>::fromJson(v, c, ctx);
        if (!e.empty()) {
            fail("colour \"" + key + "\": " + e);
            return false;
        }
        m->SetColor(key, c);
        return true;
    };
    // Null counts as no texture. A name that does not resolve fails the load only with
    // strictTextures; otherwise it is logged, the property stays unset and loading goes on.
    auto readTexture = [&](const json& v, const std::string& key) -> bool {
        if (v.is_null()) return true;
        if (!v.is_string()) {
            fail("texture \"" + key + "\" must be a resource name");
            return false;
        }
        auto t = Resources::load<Texture>(v.get<std::string>());
        if (!t) {
            if (strictTextures) {
                fail("texture \"" + key + "\": unknown resource \"" + v.get<std::string>() + "\"");
                return false;
            }
            Log::warning("Material \"" + m->name + "\": texture \"" + v.get<std::string>() +
                         "\" is not a resource; left out");
            return true;
        }
        m->SetTexture(key, t);
        return true;
    };
    if (j.contains("color") && !readColor(j["color"], "_Color")) return nullptr;
    if (j.contains("mainTexture") && !readTexture(j["mainTexture"], "_MainTex")) return nullptr;
    for (const char* key : {"mainTextureScale", "mainTextureOffset"}) {
        if (!j.contains(key)) continue;
        Vector2 v;
        std::string e = FieldCodec<Vector2>::fromJson(j[key], v, ctx);
        if (!e.empty()) return fail(std::string("\"") + key + "\": " + e);
        (std::string(key) == "mainTextureScale" ? m->mainTextureScale : m->mainTextureOffset) = v;
    }
    // Read after "color", so a "_Color" entry in here replaces that value. "_MainTex" in
    // "textures" does the same to "mainTexture".
    if (j.contains("colors")) {
        if (!j["colors"].is_object()) return fail("\"colors\" must be an object");
        for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it)
            if (!readColor(it.value(), it.key())) return nullptr;
    }
    if (j.contains("textures")) {
        if (!j["textures"].is_object()) return fail("\"textures\" must be an object");
        for (auto it = j["textures"].begin(); it != j["textures"].end(); ++it)
            if (!readTexture(it.value(), it.key())) return nullptr;
    }
    if (j.contains("floats")) {
        if (!j["floats"].is_object()) return fail("\"floats\" must be an object");
        for (auto it = j["floats"].begin(); it != j["floats"].end(); ++it) {
            // Integers pass as well, so 2 is stored as 2.0.
            if (!it.value().is_number()) return fail("number \"" + it.key() + "\" is not a number");
            m->SetFloat(it.key(), it.value().get<float>());
        }
    }
    return m;
}

json FieldCodec<std::shared_ptr<Material>>::toJson(const std::shared_ptr<Material>& m, SaveContext&) {
    if (!m) return nullptr;
    // The name is enough only if looking it up gives this very object. A separate material that
    // merely shares the name is written inline, otherwise its own values would be lost on loading.
    if (!m->name.empty() && Resources::load<Material>(m->name) == m) return m->name;
    return m->toJson();
}

// Returns an empty string on success or the error text, and changes m only on success. A string
// shares the material found in Resources, while an object creates a new one.
std::string FieldCodec<std::shared_ptr<Material>>::fromJson(const json& j, std::shared_ptr<Material>& m,
                                                            LoadContext&) {
    if (j.is_null()) {
        m = nullptr;
        return {};
    }
    if (j.is_string()) {
        auto found = Resources::load<Material>(j.get<std::string>());
        if (!found) return "unknown material \"" + j.get<std::string>() + "\"";
        m = found;
        return {};
    }
    if (j.is_object()) {
        std::string err;
        // Textures are not strict here, so an inline material with a missing texture still loads
        // without it.
        auto made = Material::fromJson(j, &err, false);
        if (!made) return err;
        m = made;
        return {};
    }
    return detail::typeError("a material name or an inline material", j);
}

} // namespace engine

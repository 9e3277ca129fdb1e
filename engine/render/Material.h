#pragma once
// How a surface is drawn: a shader name plus named colours, textures and numbers. `color` is the
// "_Color" colour and `mainTexture` the "_MainTex" texture, as shaders and game code name them.
// Renderers share materials; MeshRenderer::materials() gives a renderer its own copies.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
    // A full copy (same textures, which stay shared), named like the original.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string shader = "Lit";
    // -1 takes the shader's queue; 2500 and above draw after opaque geometry, blended, back to front.
    int renderQueue = -1;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};

    Color color() const { return GetColor("_Color"); }
    void setColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Unset colours read white, unset textures null, unset numbers 0.
    void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }
    const std::map<std::string, float>& floats() const { return floats_; }

    const Shader& shaderInfo() const { return Shader::find(shader); }
    int effectiveRenderQueue() const { return renderQueue >= 0 ? renderQueue : shaderInfo().renderQueue; }
    bool isTransparent() const { return effectiveRenderQueue() >= 2500; }

    // The material file form (content/materials/<name>.json), also used inline in scene files:
    //   {"shader": "Lit", "color": [1, 0, 0, 1], "mainTexture": "road", "renderQueue": 2000,
    //    "mainTextureScale": [1, 1], "mainTextureOffset": [0, 0],
    //    "colors": {"_EmissionColor": "#FF8000"}, "textures": {"_SecondTex": "dirt"}, "floats":
    //    {"_Glossiness": 0.5}}
    // Textures are resource names. A texture name that does not resolve is an error when
    // strictTextures is set, else it is left out with a warning (copies of runtime-made textures).
    nlohmann::json toJson() const;
    static std::shared_ptr<Material> fromJson(const nlohmann::json& j, std::string* error,
                                              bool strictTextures = true);

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, float> floats_;
};

// Materials in scene files and dumps: a resource name for materials that are resources, the inline
// form above for per-renderer copies and materials made in code, so a clone keeps its own paint.
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static json toJson(const std::shared_ptr<Material>& m, SaveContext& ctx);
    static std::string fromJson(const json& j, std::shared_ptr<Material>& m, LoadContext& ctx);
};

} // namespace engine

/*
 * Connects the render classes to the rest of the engine. registerRenderTypes() installs the
 * resource loaders, then describes the component fields, properties and methods to the type
 * registry, while createRenderer() puts a RenderSystem into a world. A loader turns a plain asset
 * name into a file path through Resources::findFile and returns null when it cannot deliver.
 * Sprites and the general Texture type go back through Resources::load for the textures they need.
 */
#include "engine/render/RenderModule.h"

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFile.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

using nlohmann::json;

// False means the file could not be opened; an empty file gives true with no bytes. Old contents
// of out are replaced.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Parsed JSON of a content file, or null json (with a logged error when the file is broken).
json readJson(const std::string& path) {
    std::ifstream in(path);
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value. A
    // file that cannot be opened ends up here too, since an empty stream is not valid JSON.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        Log::error(path + ": not valid JSON");
        return nullptr;
    }
    return doc;
}

std::shared_ptr<Asset> loadTexture2D(const std::string& name) {
    // The first extension that exists decides: with both a .png and a .jpg present the .png is
    // used, and if it fails to decode the result is null, without trying the .jpg.
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        std::string path = Resources::findFile("textures/" + name + ext);
        if (path.empty()) continue;
        std::vector<uint8_t> bytes;
        auto tex = std::make_shared<Texture2D>();
        tex->name = name;
        if (!readFile(path, bytes) || !tex->LoadImage(bytes)) {
            Log::error(path + ": texture not loaded");
            return nullptr;
        }
        return tex;
    }
    return nullptr;
}

std::shared_ptr<Asset> loadRenderTexture(const std::string& name) {
    std::string path = Resources::findFile("rendertextures/" + name + ".json");
    if (path.empty()) return nullptr;
    json doc = readJson(path);
    // The object test has to come first because value() throws on other kinds of JSON, including
    // the null that readJson() returns for a broken file. A missing key yields null json, which
    // fails the integer test like a wrong type does.
    if (!doc.is_object() || !doc.value("width", json()).is_number_integer() ||
        !doc.value("height", json()).is_number_integer()) {
        Log::error(path + ": a render texture needs integer \"width\" and \"height\"");
        return nullptr;
    }
    auto rt = std::make_shared<RenderTexture>(doc["width"].get<int>(), doc["height"].get<int>(),
                                              doc.value("depth", 24));
    if (doc.contains("filterMode") && doc["filterMode"].is_number_integer())
        rt->filterMode = static_cast<FilterMode>(doc["filterMode"].get<int>());
    return rt;
}

std::shared_ptr<Asset> loadMesh(const std::string& name) {
    std::string path = Resources::findFile("meshes/" + name + ".json");
    // A content file takes precedence over a built-in shape of the same name. If that file is
    // broken the result is null; the built-in shape is not used in its place.
    if (!path.empty()) {
        std::string err;
        auto mesh = MeshFile::read(path, &err);
        if (!mesh) Log::error("Mesh not loaded: " + err);
        return mesh;
    }
    return PrimitiveMesh::byName(name);
}

std::shared_ptr<Asset> loadMaterial(const std::string& name) {
    std::string path = Resources::findFile("materials/" + name + ".json");
    if (path.empty()) return nullptr;
    json doc = readJson(path);
    // Broken JSON was already logged by readJson(), so this returns quietly.
    if (doc.is_null()) return nullptr;
    std::string err;
    // Reports failure through a null result and err, which is logged with the path so the message
    // names the file.
    auto m = Material::fromJson(doc, &err, true);
    if (!m) Log::error(path + ": " + err);
    return m;
}

std::shared_ptr<Asset> loadSprite(const std::string& name) {
    std::string path = Resources::findFile("sprites/" + name + ".json");
    // Without a sprite description the name is taken as a texture and the whole image becomes the
    // sprite. An unknown name gives null with no message from here.
    if (path.empty()) {
        auto tex = Resources::load<Texture2D>(name);
        return tex ? Sprite::create(tex) : nullptr;
    }
    json doc = readJson(path);
    if (!doc.is_object() || !doc.value("texture", json()).is_string()) {
        Log::error(path + ": a sprite needs a \"texture\" name");
        return nullptr;
    }
    auto tex = Resources::load<Texture2D>(doc["texture"].get<std::string>());
    if (!tex) {
        Log::error(path + ": unknown texture \"" + doc["texture"].get<std::string>() + "\"");
        return nullptr;
    }
    LoadContext ctx;
    // The defaults are the full texture, a centred pivot and 100 pixels per unit; each optional
    // key replaces its own default.
    Rect rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    Vector2 pivot{0.5f, 0.5f};
    std::string err;
    // An empty err means all is well so far. Each later check runs only while it is empty, so the
    // first problem is the one logged.
    if (doc.contains("rect")) err = FieldCodec<Rect>::fromJson(doc["rect"], rect, ctx);
    if (err.empty() && doc.contains("pivot")) err = FieldCodec<Vector2>::fromJson(doc["pivot"], pivot, ctx);
    // Checked before value() reads it below, because value() throws when the key exists with a
    // type it cannot convert.
    if (err.empty() && doc.contains("pixelsPerUnit") && !doc["pixelsPerUnit"].is_number())
        err = "pixelsPerUnit: not a number";
    if (!err.empty()) {
        Log::error(path + ": " + err);
        return nullptr;
    }
    return Sprite::create(tex, rect, pivot, doc.value("pixelsPerUnit", 100.0f));
}

void registerLoaders() {
    // The flag lets the loaders be registered once per process, however often
    // registerRenderTypes() is called.
    static bool done = false;
    if (done) return;
    done = true;
    Resources::registerLoader<Texture2D>(loadTexture2D);
    Resources::registerLoader<RenderTexture>(loadRenderTexture);
    // A texture field takes either kind.
    Resources::registerLoader<Texture>([](const std::string& name) -> std::shared_ptr<Asset> {
        // Image files are tried first, so an image hides a render texture of the same name. The
        // second load runs only when the first gives null.
        if (auto t = Resources::load<Texture2D>(name)) return t;
        return Resources::load<RenderTexture>(name);
    });
    Resources::registerLoader<Mesh>(loadMesh);
    Resources::registerLoader<Material>(loadMaterial);
    Resources::registerLoader<Sprite>(loadSprite);
}

} // namespace

// The strings are the names by which the registry knows each type and member, so they need not
// match the C++ ones: "materials" stands for sharedMaterials and "mesh" for sharedMesh. Renaming a
// string changes what outside data must use. Properties with a null setter, such as isVisible,
// have no way to be written.
void registerRenderTypes() {
    registerLoaders();
    auto& reg = TypeRegistry::instance();

    reg.add<Renderer>("Renderer")
        .field("materials", &Renderer::sharedMaterials)
        .field("sortingOrder", &Renderer::sortingOrder)
        .property<bool>(
            "isVisible", [](Renderer& r) { return r.isVisible(); }, nullptr);

    reg.add<MeshFilter>("MeshFilter").field("mesh", &MeshFilter::sharedMesh);
    // Names Renderer as its base instead of listing the material and sorting fields again;
    // SpriteRenderer does the same and adds its own.
    reg.add<MeshRenderer>("MeshRenderer").base<Renderer>();
    reg.add<SpriteRenderer>("SpriteRenderer")
        .base<Renderer>()
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);

    reg.add<Camera>("Camera")
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("cullingMask", &Camera::cullingMask)
        .property<std::vector<float>>(
            "layerCullDistances",
            [](Camera& c) {
                // The fixed array is exposed as a plain float list, and reading gives an entry for
                // every layer.
                return std::vector<float>(c.layerCullDistances.begin(), c.layerCullDistances.end());
            },
            [](Camera& c, const std::vector<float>& v) {
                // Shorter lists leave the remaining layers at the far plane.
                c.layerCullDistances.fill(0.0f);
                // Entries after the 32nd are ignored. A list of {50, 80} sets layers 0 and 1 and
                // leaves the other 30 at 0.
                for (size_t i = 0; i < v.size() && i < 32; ++i)
                    c.layerCullDistances[i] = v[i];
            },
            FieldRole::Setting)
        .field("layerCullSpherical", &Camera::layerCullSpherical)
        .field("targetTexture", &Camera::targetTexture)
        .field("rect", &Camera::rect)
        .field("renderOnCpu", &Camera::renderOnCpu)
        .field("wireframe", &Camera::wireframe)
        .method("Render", &Camera::Render);

    reg.add<Light>("Light")
        .field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);

    // Play, Stop, Pause and Clear are overloaded, so the casts at the end pick the versions
    // without arguments. Those act on child systems as well, and Stop lets live particles run out.
    reg.add<ParticleSystem>("ParticleSystem")
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startDelay", &ParticleSystem::startDelay)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("fadeOut", &ParticleSystem::fadeOut)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("material", &ParticleSystem::material)
        .field("sortingOrder", &ParticleSystem::sortingOrder)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .property<bool>(
            "isPlaying", [](ParticleSystem& p) { return p.isPlaying(); }, nullptr)
        .property<int>(
            "particleCount", [](ParticleSystem& p) { return p.particleCount(); }, nullptr)
        .method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
        .method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
        .method("Pause", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause))
        .method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
}

RenderSystem* createRenderer(World& world, bool headless, int width, int height) {
    auto rs = std::make_shared<RenderSystem>(world, headless, width, height);
    // Taken before the move below empties rs. The world then holds the service, so the returned
    // pointer must not be deleted or kept beyond the world.
    RenderSystem* raw = rs.get();
    world.addSubsystem(std::move(rs));
    return raw;
}

} // namespace engine

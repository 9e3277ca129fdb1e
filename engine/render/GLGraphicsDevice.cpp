/*
 * Draws camera lists with OpenGL into an off-screen frame or a render texture, and keeps GPU
 * copies of meshes, textures and targets on the assets themselves. Those copies are made on first
 * use and rebuilt when the asset's version or size, or the device epoch, no longer matches. A
 * frame runs beginFrame(), drawCamera() for each GPU camera, then present(). drawCamera() sets the
 * viewport and state and calls drawQueue() for the opaque and then the blended pass, which sorts
 * the items and hands sprites and particles to their own batch routines. Every call needs the GL
 * context to be current.
 */
#include "engine/render/GLGraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// ---- GPU copies of assets ------------------------------------------------------------------------

struct GLGraphicsDevice::MeshGpu : GpuResource {
    // The vertex array records both the attribute layout and the index buffer, so drawing has to
    // bind nothing else of the mesh.
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<size_t, GLsizei>> subs; // byte offset, index count
    // Remembers that this version of the mesh failed validation, so it is neither rebuilt nor
    // logged again on each draw.
    bool bad = false;
    ~MeshGpu() override {
        // After a device change these numbers belong to the old context and could name unrelated
        // objects in the new one, so they are deleted only while the epoch still matches.
        if (epoch != GraphicsDevice::liveEpoch()) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
    }
};

struct GLGraphicsDevice::TextureGpu : GpuResource {
    GLuint tex = 0;
    ~TextureGpu() override {
        if (epoch == GraphicsDevice::liveEpoch()) glDeleteTextures(1, &tex);
    }
};

struct GLGraphicsDevice::TargetGpu : GpuResource {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    // Compared with the texture's version in textureName(), so an unchanged canvas is not uploaded
    // again.
    uint64_t cpuUploaded = 0; // RenderTexture version whose CPU pixels the texture holds
    ~TargetGpu() override {
        if (epoch != GraphicsDevice::liveEpoch()) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        // The depth buffer exists only for targets created with depth() above 0.
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

namespace {

// u_mainTexST holds the texture scale in xy and the offset in zw: a coordinate of 0.5 with scale 2
// and offset 0.25 becomes 1.25. Normals use their own matrix because the model matrix would skew
// them under uneven scale.
const char* kSurfaceVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform mat4 u_mvp;
uniform mat3 u_normalMatrix;
uniform vec4 u_mainTexST;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = u_mvp * vec4(a_position, 1.0);
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_mainTexST.xy + u_mainTexST.zw;
    v_color = a_color;
}
)";

// One directional light plus ambient; unlit materials skip the lighting (u_lit = 0).
const char* kSurfaceFs = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
uniform vec4 u_color;
uniform float u_lit;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(u_mainTex, v_uv) * u_color * v_color;
    float ndl = max(dot(normalize(v_normal), -u_lightDir), 0.0);
    vec3 lit = albedo.rgb * (u_ambient + u_lightColor * ndl);
    fragColor = vec4(mix(albedo.rgb, lit, u_lit), albedo.a);
}
)";

// Positions arrive in world space, since drawSprites() writes finished corners, so one
// view-projection matrix serves a whole batch.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform mat4 u_vp;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = u_vp * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

// Here v_color is the sprite's tint; its alpha multiplies the texture's, and the blend stage then
// uses the product.
const char* kSpriteFs = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
out vec4 fragColor;
void main() { fragColor = texture(u_mainTex, v_uv) * v_color; }
)";

const char* kParticleVs = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec3 i_center;
layout(location = 2) in float i_size;
layout(location = 3) in vec4 i_color;
uniform mat4 u_vp;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 p = i_center + (u_right * a_corner.x + u_up * a_corner.y) * i_size;
    gl_Position = u_vp * vec4(p, 1.0);
    v_uv = a_corner + 0.5;
    v_color = i_color;
}
)";

// The material's tint is already multiplied into v_color by drawParticles(), so no colour uniform
// is needed.
const char* kParticleFs = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
out vec4 fragColor;
void main() { fragColor = texture(u_mainTex, v_uv) * v_color; }
)";

// Has to agree with the row that meshGpu() writes and with its attribute sizes, 3 + 3 + 2 + 2 + 4
// = 14; otherwise the attributes would read shifted data.
constexpr int kMeshStride = 14; // position 3, normal 3, uv 2, uv2 2, colour 4 (floats)

void setBlend(BlendMode mode) {
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Additive keeps the destination in full. Alpha mode blends the alpha channel with a source
    // factor of one, so drawing at 0.5 over an opaque pixel leaves 0.5 + 0.5 * 1 = 1; the colour
    // factors would give 0.75 and punch a hole in a render texture's alpha.
    if (mode == BlendMode::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

std::unique_ptr<GLGraphicsDevice> GLGraphicsDevice::create(std::string* error) {
    // If init() fails, the half-built device is destroyed here. GL ignores deletion of name 0, so
    // buffers that were not made yet do no harm.
    std::unique_ptr<GLGraphicsDevice> d(new GLGraphicsDevice());
    if (!d->init(error)) return nullptr;
    return d;
}

// Stops at the first program that fails to build, passing the error pointer on to build(). The
// vertex layouts set here are fixed for the device's life; later draws only refill the buffers.
bool GLGraphicsDevice::init(std::string* error) {
    if (!surface_.build("surface", kSurfaceVs, kSurfaceFs, error) ||
        !sprite_.build("sprite", kSpriteVs, kSpriteFs, error) ||
        !particle_.build("particle", kParticleVs, kParticleFs, error))
        return false;

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // Nine floats per sprite vertex: position 3, uv 2, colour 4. drawSprites() has to write them
    // in this order.
    const GLsizei ss = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleInstances_);
    glBindVertexArray(particleVao_);
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    // glVertexAttribPointer captures the buffer bound at the time of the call, so the corner quad
    // is bound for attribute 0 and the instance buffer has to be bound before attributes 1 to 3.
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    // Eight floats per particle: centre 3, size 1, colour 4, in the order drawParticles() writes.
    const GLsizei ps = 8 * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
    // A divisor of 1 advances the attribute once per particle instead of once per corner, so the
    // four corners share one instance row.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);

    // Soft round particle for systems without a material texture.
    const int n = 32;
    std::vector<uint8_t> disc(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            // Alpha falls linearly from the centre and is clamped at the rim. At x = y = 16 both
            // offsets are 0.03125, the distance is about 0.044 and alpha comes to 244; in the
            // corners the distance exceeds 1, so alpha is 0.
            float a = Mathf::clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &disc[(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    glGenTextures(1, &particleTexture_);
    glBindTexture(GL_TEXTURE_2D, particleTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, disc.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // RGBA8 rows are whole multiples of 4 bytes, so this alignment adds no padding to uploads or
    // read-backs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

// The context has to be current still. The frame objects are guarded because beginFrame() creates
// them later, so a device that drew no frame has none. Copies held by assets are not freed here;
// their own destructors handle that.
GLGraphicsDevice::~GLGraphicsDevice() {
    if (frameFbo_) glDeleteFramebuffers(1, &frameFbo_);
    if (frameColor_) glDeleteRenderbuffers(1, &frameColor_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleInstances_);
    glDeleteTextures(1, &particleTexture_);
}

// ---- assets --------------------------------------------------------------------------------------

GLGraphicsDevice::MeshGpu* GLGraphicsDevice::meshGpu(const Mesh& mesh) {
    auto* g = dynamic_cast<MeshGpu*>(mesh.gpu.get());
    // The usual path: an up-to-date copy is returned as it is, or null for a mesh already found
    // invalid.
    if (g && g->epoch == liveEpoch() && g->version == mesh.version()) return g->bad ? nullptr : g;
    // The GL names are kept when only the version changed; the code below then refills the same
    // buffers.
    if (!g || g->epoch != liveEpoch()) {
        mesh.gpu = std::make_unique<MeshGpu>();
        g = static_cast<MeshGpu*>(mesh.gpu.get());
        g->epoch = liveEpoch();
        glGenVertexArrays(1, &g->vao);
        glGenBuffers(1, &g->vbo);
        glGenBuffers(1, &g->ebo);
    }
    // Stored before validation, so a bad mesh is checked again only after it changes.
    g->version = mesh.version();
    std::string bad = mesh.validate();
    g->bad = !bad.empty();
    if (g->bad) {
        Log::error("Mesh \"" + mesh.name + "\" is not drawn: " + bad);
        return nullptr;
    }
    const size_t n = mesh.vertices().size();
    std::vector<Vector3> generated;
    const std::vector<Vector3>* normals = &mesh.normals();
    if (normals->empty() && mesh.subMeshCount() > 0) {
        // Normals are computed on a copy, so drawing does not alter the asset or its version.
        Mesh tmp(mesh);
        tmp.recalculateNormals();
        generated = tmp.normals();
        normals = &generated;
    }
    std::vector<float> v(n * kMeshStride);
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * kMeshStride];
        const Vector3& p = mesh.vertices()[i];
        // Missing or short attribute arrays are filled per vertex: normal up, zero texture
        // coordinates, white. White leaves the material colour unchanged when the shader
        // multiplies by it.
        const Vector3 nn = i < normals->size() ? (*normals)[i] : Vector3{0, 1, 0};
        const Vector2 uv = i < mesh.uv().size() ? mesh.uv()[i] : Vector2{};
        const Vector2 uv2 = i < mesh.uv2().size() ? mesh.uv2()[i] : Vector2{};
        const Color c = i < mesh.colors().size() ? mesh.colors()[i] : Color::white();
        const float row[kMeshStride] = {p.x,  p.y,   p.z,   nn.x, nn.y, nn.z, uv.x,
                                        uv.y, uv2.x, uv2.y, c.r,  c.g,  c.b,  c.a};
        std::memcpy(o, row, sizeof(row));
    }
    std::vector<uint32_t> idx;
    g->subs.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        // The offset is taken before this sub-mesh's indices are appended. If the first has 6
        // indices, the second starts at byte 6 * 4 = 24.
        g->subs.push_back({idx.size() * sizeof(uint32_t), static_cast<GLsizei>(mesh.triangles(s).size())});
        for (int i : mesh.triangles(s))
            idx.push_back(static_cast<uint32_t>(i));
    }
    // Bound before the index buffer, because the element buffer binding is stored in whichever
    // vertex array is current.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = kMeshStride * sizeof(float);
    const int sizes[5] = {3, 3, 2, 2, 4};
    size_t off = 0;
    // The attribute number is also the shader location. The running offsets are 0, 3, 6, 8 and 10
    // floats, so colour ends up at location 4, where the shaders expect it.
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(off * sizeof(float)));
        off += sizes[a];
    }
    glBindVertexArray(0);
    return g;
}

// Acts on the texture bound to the active unit, so call it right after binding. It runs on each
// bind, so a changed wrap mode takes effect without a new upload.
void GLGraphicsDevice::applySampler(const Texture& t) {
    const bool point = t.filterMode == FilterMode::Point;
    // Render textures are left out because nothing here builds mipmaps for them, and a mipmap
    // filter on a texture without them samples as incomplete.
    const bool mips = t.filterMode == FilterMode::Trilinear && dynamic_cast<const Texture2D*>(&t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void GLGraphicsDevice::uploadTexture(Texture2D& t) {
    auto* g = dynamic_cast<TextureGpu*>(t.gpu.get());
    // Pixels go to the GPU again only when the version moved or the device changed.
    if (g && g->epoch == liveEpoch() && g->version == t.version()) return;
    if (!g || g->epoch != liveEpoch()) {
        t.gpu = std::make_unique<TextureGpu>();
        g = static_cast<TextureGpu*>(t.gpu.get());
        g->epoch = liveEpoch();
        glGenTextures(1, &g->tex);
    }
    g->version = t.version();
    glBindTexture(GL_TEXTURE_2D, g->tex);
    // Texture rows are bottom-up, as GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.pixels().data());
    if (t.filterMode == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
}

// Returns the framebuffer for a render texture, creating a new one when the size or epoch differs.
// Creation leaves the new framebuffer bound, so callers bind the one they want afterwards.
GLGraphicsDevice::TargetGpu* GLGraphicsDevice::targetGpu(RenderTexture& rt) {
    auto* g = dynamic_cast<TargetGpu*>(rt.gpuTarget.get());
    if (g && g->epoch == liveEpoch() && g->w == rt.width() && g->h == rt.height()) return g;
    rt.gpuTarget = std::make_unique<TargetGpu>();
    g = static_cast<TargetGpu*>(rt.gpuTarget.get());
    g->epoch = liveEpoch();
    g->w = rt.width();
    g->h = rt.height();
    glGenTextures(1, &g->color);
    glBindTexture(GL_TEXTURE_2D, g->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g->w, g->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &g->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->color, 0);
    // Without a depth buffer attached, GL treats the depth test as passing, so draw order alone
    // decides what shows.
    if (rt.depth() > 0) {
        glGenRenderbuffers(1, &g->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, g->w, g->h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g->depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("RenderTexture \"" + rt.name + "\": framebuffer incomplete");
    const uint8_t clear[4] = {0, 0, 0, 0};
    // Fresh texture storage has undefined contents, so the target starts as transparent black.
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return g;
}

// Brings the texture up to date, binds it to the active unit and sets its sampler. Null gives
// plain white, so the shader's product is just the material or vertex colour; an unknown texture
// type falls back the same way.
unsigned GLGraphicsDevice::textureName(const Texture* t) {
    if (!t) t = Texture2D::whiteTexture().get();
    if (auto* t2 = dynamic_cast<const Texture2D*>(t)) {
        uploadTexture(const_cast<Texture2D&>(*t2));
        auto* g = static_cast<TextureGpu*>(t2->gpu.get());
        glBindTexture(GL_TEXTURE_2D, g->tex);
        applySampler(*t2);
        return g->tex;
    }
    auto* rt = const_cast<RenderTexture*>(dynamic_cast<const RenderTexture*>(t));
    if (!rt) return textureName(nullptr);
    TargetGpu* g = targetGpu(*rt);
    glBindTexture(GL_TEXTURE_2D, g->color);
    // A CPU-drawn canvas shows its newest CPU pixels.
    if (rt->latestOnCpu() && rt->hasCpuPixels() && g->cpuUploaded != rt->version()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g->w, g->h, GL_RGBA, GL_UNSIGNED_BYTE,
                        rt->cpuPixels().data());
        g->cpuUploaded = rt->version();
    }
    applySampler(*rt);
    return g->color;
}

// Reads a block whose corner may lie outside the target. Pixels outside come back as transparent
// black, so out is w * h in size whenever the result is true. A null target means the frame, which
// fails until beginFrame() has run.
bool GLGraphicsDevice::readPixels(RenderTexture* target, int x, int y, int w, int h,
                                  std::vector<Color32>& out) {
    if (w <= 0 || h <= 0) return false;
    GLuint fbo;
    int tw, th;
    if (target) {
        TargetGpu* g = targetGpu(*target);
        fbo = g->fbo;
        tw = g->w;
        th = g->h;
    } else {
        if (!frameFbo_) return false;
        fbo = frameFbo_;
        tw = frameW_;
        th = frameH_;
    }
    out.assign(static_cast<size_t>(w) * h, Color32(0, 0, 0, 0));
    // Only the overlap is read. With x = -2 and w = 5 on a target 100 wide, x0 is 0 and x1 is 3,
    // so three pixels per row are read and stored from column 2 of out.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, tw), y1 = std::min(y + h, th);
    if (x1 <= x0 || y1 <= y0) return true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    std::vector<Color32> block(static_cast<size_t>(x1 - x0) * (y1 - y0));
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    // The two buffers have different row lengths, w against x1 - x0, so rows are copied one at a
    // time.
    for (int row = y0; row < y1; ++row)
        std::memcpy(&out[static_cast<size_t>(row - y) * w + (x0 - x)],
                    &block[static_cast<size_t>(row - y0) * (x1 - x0)], sizeof(Color32) * (x1 - x0));
    return true;
}

// ---- frame ---------------------------------------------------------------------------------------

void GLGraphicsDevice::beginFrame(int width, int height) {
    // A minimised window can report size 0, and a framebuffer with empty attachments is
    // incomplete.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!frameFbo_ || width != frameW_ || height != frameH_) {
        if (!frameFbo_) {
            glGenFramebuffers(1, &frameFbo_);
            glGenRenderbuffers(1, &frameColor_);
            glGenRenderbuffers(1, &frameDepth_);
        }
        // On a resize the same objects are kept and only their storage is replaced.
        frameW_ = width;
        frameH_ = height;
        glBindRenderbuffer(GL_RENDERBUFFER, frameColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::error("Frame framebuffer incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    glViewport(0, 0, frameW_, frameH_);
    // glClear obeys the scissor box and the depth mask, so both are reset first; otherwise part of
    // the last frame could survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frameDrawn_ = true;
}

// Returns to the whole frame with plain state, without depth test, culling, blending or scissor,
// for drawing on top of what the cameras left.
void GLGraphicsDevice::bindFrameTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    glViewport(0, 0, frameW_, frameH_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
#if defined(SIDESLIP_GL_DESKTOP)
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
#endif
}

// Copies the off-screen frame to the window's framebuffer. Both rectangles have the same size, so
// pixels map one to one. The frame is bound again afterwards so that later drawing does not land
// in the window, and swapping buffers is left to the caller.
void GLGraphicsDevice::present() {
    if (!frameFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frameW_, frameH_, 0, 0, frameW_, frameH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
}

// ---- cameras -------------------------------------------------------------------------------------

void GLGraphicsDevice::drawCamera(const CameraDrawList& list) {
    Camera& cam = *list.camera;
    RenderTexture* rt = cam.targetTexture.get();
    const bool clears =
        cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox;
    if (rt) {
        // Drawing over a CPU-drawn canvas starts from its CPU pixels.
        if (rt->latestOnCpu() && rt->hasCpuPixels() && !clears) textureName(rt);
        glBindFramebuffer(GL_FRAMEBUFFER, targetGpu(*rt)->fbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    }
    const Rect pr = cam.pixelRect();
    const GLint vx = static_cast<GLint>(std::lround(pr.x)), vy = static_cast<GLint>(std::lround(pr.y));
    const GLsizei vw = static_cast<GLsizei>(std::lround(pr.width)),
                  vh = static_cast<GLsizei>(std::lround(pr.height));
    // An empty viewport draws nothing, and the target is then not marked as written either.
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    // The viewport does not limit glClear but the scissor does, so a split-screen camera clears
    // just its own part.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // Depth is cleared only while depth writes are on.
    glDepthMask(GL_TRUE);
    if (clears) {
        const Color& bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        // Keeps the colours drawn so far but lets this camera draw over them whatever their depth,
        // as an overlay needs.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Triangles wind clockwise seen from the front; our clip space keeps that orientation on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
#if defined(SIDESLIP_GL_DESKTOP)
    glPolygonMode(GL_FRONT_AND_BACK, cam.wireframe ? GL_LINE : GL_FILL);
#endif
    glActiveTexture(GL_TEXTURE0);

    const Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    // Opaque meshes go first and fill the depth buffer, so the blended pass is hidden behind them
    // and blends over finished colours.
    drawQueue(list, vp, false);
    drawQueue(list, vp, true);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
#if defined(SIDESLIP_GL_DESKTOP)
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
#endif
    glBindVertexArray(0);
    // After this CanvasRenderer knows that the CPU pixels are stale and reads them back before
    // drawing over them.
    if (rt) rt->markGpuWritten();
}

// Collects the items for one pass, sorts them and draws them in that order. Sprites and particles
// join in the blended pass only; mesh sub-meshes are split between the passes by their material.
void GLGraphicsDevice::drawQueue(const CameraDrawList& list, const Matrix4x4& vp, bool transparentPass) {
    const Camera& cam = *list.camera;
    const Vector3 camPos = cam.transform()->position(), camFwd = cam.transform()->forward();

    // Everything blended (transparent sub-meshes, sprites, particle systems) sorts together.
    struct Item {
        int kind; // 0 mesh, 1 sprite, 2 particles
        // The pointer's real type depends on kind, and the casts in the draw loop rely on the two
        // agreeing.
        void* what;
        int sub;
        const Material* mat;
        int queue, order;
        float depth;
        uint64_t serial;
    };
    std::vector<Item> items;
    for (MeshRenderer* r : list.meshes) {
        const Mesh* mesh = r->drawnMesh();
        if (!mesh) continue;
        // A sub-mesh without a material slot is not drawn: three sub-meshes with two materials
        // draw two. A slot that exists but is null uses the fallback material instead.
        const int subs = std::min(mesh->subMeshCount(), static_cast<int>(r->sharedMaterials.size()));
        for (int s = 0; s < subs; ++s) {
            const Material* m = r->sharedMaterials[s].get();
            static const Material fallback;
            if (!m) m = &fallback;
            if (m->isTransparent() != transparentPass) continue;
            // Mesh depth comes from the centre of the bounds, while sprites and particles use
            // their transform position. The sub-meshes of one renderer therefore tie and keep
            // their order through the stable sort.
            items.push_back({0, r, s, m, m->effectiveRenderQueue(), r->sortingOrder,
                             Vector3::dot(r->bounds().center - camPos, camFwd), r->enableSerial()});
        }
    }
    if (transparentPass) {
        for (SpriteRenderer* s : list.sprites)
            items.push_back({1, s, 0, nullptr, 3000, s->sortingOrder,
                             Vector3::dot(s->transform()->position() - camPos, camFwd), s->enableSerial()});
        for (ParticleSystem* p : list.particles) {
            const Material* m = p->material.get();
            // Particle systems carry serial 0, and without a material they share the sprites'
            // queue, so the two kinds mix by order and depth.
            items.push_back({2, p, 0, m, m ? m->effectiveRenderQueue() : 3000, p->sortingOrder,
                             Vector3::dot(p->transform()->position() - camPos, camFwd), 0});
        }
        // At equal queue and order the farther item is drawn first: depth 10 before depth 4, so
        // the nearer one blends on top.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;
            return a.serial < b.serial;
        });
    } else {
        // Opaque: group by queue, then near to far so depth testing rejects hidden pixels early.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.depth < b.depth;
        });
    }
    if (items.empty()) return;

    const Light* light = Light::mainDirectional();
    // Without a light the colour is black, so lit materials show ambient light alone and this
    // direction has no effect.
    const Vector3 lightDir = light ? light->direction().normalized() : Vector3{0, 0, 1};
    const Color lc = light ? light->color * light->intensity : Color{0, 0, 0, 0};
    const Color amb = RenderSettings::ambientLight();

    // Blended items still test against depth but do not write it, so one cannot cut away another
    // that is drawn after it.
    glDepthMask(transparentPass ? GL_FALSE : GL_TRUE);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.kind == 1) {
            // A run of consecutive sprites draws as batches.
            CameraDrawList run;
            run.camera = list.camera;
            size_t j = i;
            while (j < items.size() && items[j].kind == 1)
                run.sprites.push_back(static_cast<SpriteRenderer*>(items[j++].what));
            drawSprites(run, vp);
            // The loop's own increment then moves on to the first item after the run.
            i = j - 1;
            continue;
        }
        if (it.kind == 2) {
            CameraDrawList one;
            one.camera = list.camera;
            one.particles.push_back(static_cast<ParticleSystem*>(it.what));
            drawParticles(one, vp);
            continue;
        }
        auto* r = static_cast<MeshRenderer*>(it.what);
        MeshGpu* g = meshGpu(*r->drawnMesh());
        // Skips invalid meshes and empty sub-meshes; the index check guards the access to subs.
        if (!g || it.sub >= static_cast<int>(g->subs.size()) || g->subs[it.sub].second == 0) continue;
        const Shader& sh = it.mat->shaderInfo();
        // Set again for each mesh because drawSprites() and drawParticles() turn culling off.
        glEnable(GL_CULL_FACE);
        // A material can be transparent while its shader is declared opaque; it then uses alpha
        // blending, since drawing it opaque in this pass would ignore its alpha.
        setBlend(transparentPass ? (sh.blend == BlendMode::Opaque ? BlendMode::Alpha : sh.blend)
                                 : BlendMode::Opaque);
        surface_.use();
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        const Matrix4x4 mvp = vp * model;
        // The inverse transpose keeps normals perpendicular to the surface. A scale of 2 along x
        // halves the normal's x part instead of doubling it; the shader normalises the length.
        const Matrix4x4 nm = model.inverse().transpose();
        float n3[9];
        for (int c = 0; c < 3; ++c)
            for (int rr = 0; rr < 3; ++rr)
                n3[c * 3 + rr] = nm.m[c][rr];
        glUniformMatrix4fv(surface_.uniform("u_mvp"), 1, GL_FALSE, mvp.data());
        glUniformMatrix3fv(surface_.uniform("u_normalMatrix"), 1, GL_FALSE, n3);
        const Color c = it.mat->color();
        glUniform4f(surface_.uniform("u_color"), c.r, c.g, c.b, c.a);
        glUniform4f(surface_.uniform("u_mainTexST"), it.mat->mainTextureScale.x, it.mat->mainTextureScale.y,
                    it.mat->mainTextureOffset.x, it.mat->mainTextureOffset.y);
        glUniform1f(surface_.uniform("u_lit"), sh.lit ? 1.0f : 0.0f);
        glUniform3f(surface_.uniform("u_lightDir"), lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(surface_.uniform("u_lightColor"), lc.r, lc.g, lc.b);
        glUniform3f(surface_.uniform("u_ambient"), amb.r, amb.g, amb.b);
        glUniform1i(surface_.uniform("u_mainTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        // Binds to unit 0, the unit u_mainTex was just set to, so the active unit has to be
        // selected first.
        textureName(it.mat->mainTexture().get());
        glBindVertexArray(g->vao);
        // With an index buffer bound, the last argument is a byte offset into it, not a real
        // pointer.
        glDrawElements(GL_TRIANGLES, g->subs[it.sub].second, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(g->subs[it.sub].first));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Draws sprites in the order given and joins only neighbours with the same texture, so sorting is
// kept: textures A, A, B, A make three draw calls. The caller sorts and sets the depth mask.
void GLGraphicsDevice::drawSprites(const CameraDrawList& list, const Matrix4x4& vp) {
    sprite_.use();
    glUniformMatrix4fv(sprite_.uniform("u_vp"), 1, GL_FALSE, vp.data());
    glUniform1i(sprite_.uniform("u_mainTex"), 0);
    glDisable(GL_CULL_FACE); // flipped sprites wind the other way
    setBlend(BlendMode::Alpha);
    glBindVertexArray(spriteVao_);
    // The array buffer binding is not part of the vertex array, so it has to be set for the
    // glBufferData() calls below.
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    size_t i = 0;
    while (i < list.sprites.size()) {
        const Texture2D* tex = list.sprites[i]->sprite ? list.sprites[i]->sprite->texture.get() : nullptr;
        scratch_.clear();
        size_t j = i;
        for (; j < list.sprites.size(); ++j) {
            SpriteRenderer* s = list.sprites[j];
            const Sprite* sp = s->sprite.get();
            if (!sp || sp->texture.get() != tex) break;
            Vector3 c[4];
            // A sprite without corners is left out but does not end the run.
            if (!tex || !s->worldCorners(c)) continue;
            // Pixel rects become 0..1 coordinates: x 32 and width 32 in a texture 128 wide give
            // 0.25 and 0.5.
            const float u0 = sp->rect.x / tex->width(), u1 = (sp->rect.x + sp->rect.width) / tex->width();
            const float v0 = sp->rect.y / tex->height(), v1 = (sp->rect.y + sp->rect.height) / tex->height();
            const Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
            // Two triangles share the diagonal from corner 0 to corner 2, making 6 vertices or 54
            // floats per sprite.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const float vtx[9] = {c[k].x,     c[k].y,     c[k].z,     uv[k].x,   uv[k].y,
                                      s->color.r, s->color.g, s->color.b, s->color.a};
                scratch_.insert(scratch_.end(), vtx, vtx + 9);
            }
        }
        // A run's first entry matches its own texture unless it has no Sprite at all. Only then is
        // j still i, and without this step the outer loop would not end.
        if (j == i) ++j; // a sprite without a texture: skip it
        if (!scratch_.empty()) {
            glActiveTexture(GL_TEXTURE0);
            textureName(tex);
            // Replacing the whole store lets the driver hand out new memory instead of waiting for
            // the previous batch to finish drawing.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                         scratch_.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size() / 9));
        }
        i = j;
    }
    glBindVertexArray(0);
}

// Draws each system with one instanced call, a four-corner strip repeated per particle. Particles
// within a system are not sorted; they blend in the order particles() gives.
void GLGraphicsDevice::drawParticles(const CameraDrawList& list, const Matrix4x4& vp) {
    const Camera& cam = *list.camera;
    const Vector3 right = cam.transform()->right(), up = cam.transform()->up();
    particle_.use();
    glUniformMatrix4fv(particle_.uniform("u_vp"), 1, GL_FALSE, vp.data());
    glUniform3f(particle_.uniform("u_right"), right.x, right.y, right.z);
    glUniform3f(particle_.uniform("u_up"), up.x, up.y, up.z);
    glUniform1i(particle_.uniform("u_mainTex"), 0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    for (ParticleSystem* ps : list.particles) {
        if (ps->particleCount() == 0) continue;
        const Material* m = ps->material.get();
        setBlend(m ? (m->shaderInfo().blend == BlendMode::Opaque ? BlendMode::Alpha : m->shaderInfo().blend)
                   : BlendMode::Alpha);
        // The tint is applied here on the CPU, per particle, because the particle shader has no
        // material colour.
        const Color tint = m ? m->color() : Color::white();
        // scratch_ is shared with drawSprites() and holds one batch at a time; clearing keeps its
        // memory for the next one.
        scratch_.clear();
        for (auto& p : ps->particles()) {
            // Instances are stored in world space, so the shader needs no model matrix for the
            // system.
            const Vector3 w = ps->worldPosition(p);
            const float inst[8] = {w.x,
                                   w.y,
                                   w.z,
                                   p.size,
                                   p.color.r * tint.r,
                                   p.color.g * tint.g,
                                   p.color.b * tint.b,
                                   p.color.a * tint.a};
            scratch_.insert(scratch_.end(), inst, inst + 8);
        }
        glActiveTexture(GL_TEXTURE0);
        // Without a material texture the soft disc made in init() is used, not the white texture,
        // which would show as squares.
        if (m && m->mainTexture())
            textureName(m->mainTexture().get());
        else
            glBindTexture(GL_TEXTURE_2D, particleTexture_);
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                     scratch_.data(), GL_STREAM_DRAW);
        // The instance count has to match the rows just uploaded, one per entry of particles(); a
        // larger count would read past the buffer.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, ps->particleCount());
    }
    glBindVertexArray(0);
}

} // namespace engine

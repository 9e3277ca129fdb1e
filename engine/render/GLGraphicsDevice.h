#pragma once
// The OpenGL 3.3 core backend (kept to what GL ES 3.0 also has; wireframe is the one desktop extra).
// The window's picture is drawn into an offscreen framebuffer and copied to the window when the frame
// is presented, so the last frame can be read back at any time (screenshots, ReadPixels of the screen)
// and a headless screenshot uses the same path. Needs its context current for every call.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraDrawList.h"
#include "engine/render/GLShaderProgram.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

class Mesh;
class Material;
class Texture;

class GLGraphicsDevice : public GraphicsDevice {
public:
    // Null with *error set when the shaders cannot be built.
    static std::unique_ptr<GLGraphicsDevice> create(std::string* error);
    ~GLGraphicsDevice() override;

    bool hasGpu() const override { return true; }
    void uploadTexture(Texture2D& texture) override;
    bool readPixels(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out) override;

    // Starts the window picture at this size (pixels).
    void beginFrame(int width, int height);
    void drawCamera(const CameraDrawList& list);
    // Binds the window picture with a full viewport and plain state, for overlays (UI, panels).
    void bindFrameTarget();
    // Copies the window picture to the default framebuffer (the caller then swaps).
    void present();
    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    bool hasFrame() const { return frameDrawn_; }

    // The GL texture name that draws `t` (uploading or refreshing it as needed); white for null.
    unsigned textureName(const Texture* t);

private:
    GLGraphicsDevice() = default;
    bool init(std::string* error);
    struct MeshGpu;
    struct TextureGpu;
    struct TargetGpu;
    MeshGpu* meshGpu(const Mesh& mesh);
    TargetGpu* targetGpu(RenderTexture& rt);
    void applySampler(const Texture& t);
    // Opaque sub-meshes near to far, or everything blended (transparent sub-meshes, sprites,
    // particles) back to front.
    void drawQueue(const CameraDrawList& list, const Matrix4x4& vp, bool transparentPass);
    void drawSprites(const CameraDrawList& list, const Matrix4x4& vp);
    void drawParticles(const CameraDrawList& list, const Matrix4x4& vp);

    GLShaderProgram surface_, sprite_, particle_;
    unsigned frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
    int frameW_ = 0, frameH_ = 0;
    bool frameDrawn_ = false;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    unsigned particleVao_ = 0, particleQuad_ = 0, particleInstances_ = 0;
    unsigned particleTexture_ = 0;
    std::vector<float> scratch_;
};

} // namespace engine

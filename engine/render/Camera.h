#pragma once
// A camera: looks along its object's +z with y up. Screen points are pixels of its target (the
// target texture, else the screen) with the origin at the bottom-left; viewport points run 0..1 over
// the camera's rect; the z of a screen or viewport point is the distance in metres along the view axis.
//
// Cameras draw by depth (lower first). An orthographic camera with a target texture draws on the CPU
// (sprites only, with the software rasteriser) when renderOnCpu is set or when everything it sees is
// a sprite; that keeps a paint canvas pixel-identical in window and headless runs.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height in metres
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    // Skybox clears to backgroundColor as well (there is no sky box yet).
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
    int cullingMask = -1;
    // Per layer: objects farther than this are not drawn (0: the far clip plane). Distance is along
    // the view axis, or from the camera position when layerCullSpherical is set.
    std::array<float, 32> layerCullDistances{};
    bool layerCullSpherical = false;
    std::shared_ptr<RenderTexture> targetTexture;
    Rect rect{0, 0, 1, 1}; // normalised viewport within the target
    bool renderOnCpu = false;
    // Draws lines instead of filled triangles. Desktop GL only (glPolygonMode); ignored on GL ES and
    // by the CPU rasteriser.
    bool wireframe = false;

    // The first enabled camera on an object tagged "MainCamera"; null when there is none.
    static Camera* main();
    // Every enabled camera, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;
    float aspect() const;
    // True when this camera draws on the CPU (see above).
    bool rendersOnCpu() const;

    Matrix4x4 worldToCameraMatrix() const;
    // GL clip space (x, y, z in -w..w).
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 p) const;
    Vector3 WorldToScreenPoint(Vector3 p) const;
    Vector3 ViewportToWorldPoint(Vector3 v) const;
    Vector3 ScreenToWorldPoint(Vector3 s) const;
    Vector3 ScreenToViewportPoint(Vector3 s) const;
    Vector3 ViewportToScreenPoint(Vector3 v) const;
    // From the near plane through the point; direction normalised.
    Ray ViewportPointToRay(Vector3 v) const;
    Ray ScreenPointToRay(Vector3 s) const;

    // Draws this camera now (also when it is disabled), the way the frame would.
    void Render();

    // Set by the visibility pass: whether everything this camera saw last was a sprite.
    void setSeesOnlySprites(bool v) { seesOnlySprites_ = v; }
    float layerCullDistance(int layer) const;

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;

private:
    bool seesOnlySprites_ = true;
};

} // namespace engine

#pragma once
// The root of a UI hierarchy: a screen-space overlay drawn after the cameras. Its size in canvas
// units follows the screen through the scale mode, so a layout made for the reference resolution
// keeps its proportions on any screen. Canvases draw in sortingOrder, lowest first.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

namespace engine {

class World;

class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    // Only the overlay is drawn; the other modes are read from files and drawn as an overlay.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{800, 600}; // canvas units the layout was made for
    float matchWidthOrHeight = 0.5f;       // 0 follows the screen width, 1 its height, between blends
    float scaleFactor = 1.0f;              // pixels per canvas unit with ConstantPixelSize
    int sortingOrder = 0;                  // higher draws on top and is hit first

    // Pixels per canvas unit at the current screen size (a nested canvas uses its root's).
    float effectiveScaleFactor() const;
    // Screen size in pixels (engine::Input's screen).
    static Vector2 screenSize();
    // The canvas rectangle in its own units, centred on the screen centre.
    Rect rect() const;
    // Canvas units to screen pixels (origin bottom-left).
    Affine2 canvasToScreen() const;

    // No Canvas on any ancestor.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

    // Enabled root canvases on active objects of the world, back to front (sortingOrder, then
    // creation order). Canvases keep a list of themselves, so no frame searches the scene.
    static std::vector<Canvas*> rootCanvasesInDrawOrder(const World& world);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine

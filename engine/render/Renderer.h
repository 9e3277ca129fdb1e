#pragma once
// Base of everything drawn from a shape and materials (MeshRenderer, SpriteRenderer). Game code
// reads isVisible() (seen by any enabled camera in the last drawn frame, computed on the CPU from
// camera frustum, culling mask and per-layer cull distances, so it is the same headless), switches
// drawing with setEnabled(), and edits materials: sharedMaterials are shared with every other user,
// materials() gives this renderer its own copies.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // Shared with every renderer that uses them: editing one changes them all.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    // Draw order among blended things (sprites, transparent meshes): higher draws later, on top.
    int sortingOrder = 0;

    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void setSharedMaterial(std::shared_ptr<Material> m);
    // On first call replaces each shared material with a copy of its own ("<name> (Instance)"), so
    // changing it never touches the shared one; later calls return the same copies.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first of materials(); null when the renderer has none.
    std::shared_ptr<Material> material();
    // Takes these materials as this renderer's own (no copy is made of them later).
    void setMaterial(std::shared_ptr<Material> m);
    void setMaterials(std::vector<std::shared_ptr<Material>> list);

    bool isVisible() const { return visible_; }

    // Box around what is drawn, in world space; false when nothing would be drawn (no mesh or sprite).
    virtual bool worldBounds(Bounds& out) const = 0;
    // worldBounds(), or an empty box at the object's position.
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;

    // Visibility plumbing (the render system sets it each drawn frame).
    void setVisible(bool v) { visible_ = v; }
    uint64_t enableSerial() const { return serial_; }

    // Box around `local` after `m` (an affine transform).
    static Bounds transformBounds(const Matrix4x4& m, const Bounds& local);

private:
    friend class RenderRegistry;
    bool owns(const std::shared_ptr<Material>& m) const;
    std::vector<std::weak_ptr<Material>> owned_;
    bool visible_ = false;
    int registryIndex_ = -1;
    uint64_t serial_ = 0;
};

} // namespace engine

/*
 * Gives a renderer private material copies on demand and keeps it in RenderRegistry while it is
 * enabled. sharedMaterials is the one list in use: copies replace the shared entries in place, and
 * owned_ remembers through weak pointers which entries are already private. setMaterial() and
 * setMaterials() record their arguments there, so materials() leaves them alone.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Renderer::~Renderer() {
    // Needed even after onDisable() was skipped, or the registry would keep a dangling pointer.
    RenderRegistry::remove(this);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
}

bool Renderer::owns(const std::shared_ptr<Material>& m) const {
    for (auto& w : owned_)
        if (w.lock() == m) return true;
    return false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (auto& m : sharedMaterials) {
        // An expired entry in owned_ locks to null and would equal a null m, so null is ruled out
        // first. A material used in two slots gets two separate copies.
        if (!m || owns(m)) continue;
        auto copy = std::make_shared<Material>(*m);
        copy->name = m->name + " (Instance)";
        m = copy;
        owned_.push_back(copy);
    }
    // Forget copies that are no longer in use.
    std::erase_if(owned_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    return sharedMaterials;
}

std::shared_ptr<Material> Renderer::material() {
    auto& list = materials();
    return list.empty() ? nullptr : list[0];
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    if (m) owned_.push_back(m);
    setSharedMaterial(std::move(m));
}

void Renderer::setMaterials(std::vector<std::shared_ptr<Material>> list) {
    for (auto& m : list)
        if (m) owned_.push_back(m);
    sharedMaterials = std::move(list);
}

Bounds Renderer::bounds() const {
    Bounds b;
    if (worldBounds(b)) return b;
    b.center = transform()->position();
    return b;
}

void Renderer::onEnable() {
    RenderRegistry::add(this);
}

void Renderer::onDisable() {
    RenderRegistry::remove(this);
    visible_ = false;
}

Bounds Renderer::transformBounds(const Matrix4x4& m, const Bounds& local) {
    // Centre moves with the matrix; extents grow by the absolute rotation-scale part.
    Bounds out;
    out.center = m.multiplyPoint3x4(local.center);
    for (int r = 0; r < 3; ++r) {
        // A quarter turn about z makes extents (2, 1, 0) into (1, 2, 0); absolute values keep
        // negative terms from shrinking the box.
        float e = 0;
        for (int c = 0; c < 3; ++c)
            e += std::fabs(m.m[c][r]) * local.extents[c];
        out.extents[r] = e;
    }
    return out;
}

} // namespace engine

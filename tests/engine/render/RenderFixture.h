/*
 * Gives render tests a clean starting state and ready-made scene objects. SetUp lets EngineFixture
 * prepare first, then resets the render settings and the active render texture, which are global
 * and could otherwise carry over from an earlier test. The make helpers return the component;
 * tests reach its GameObject through it.
 */
#pragma once
// A headless world with the render types registered and a 320x240 screen; helpers to place cameras
// and renderers.

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

class RenderFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        RenderSettings::reset();
        // Cleared here and again in TearDown, so a test that stops early with a texture still
        // active does not affect another one.
        RenderTexture::setActive(nullptr);
        Input::setScreenSize(320, 240);
    }
    void TearDown() override {
        RenderTexture::setActive(nullptr);
        EngineFixture::TearDown();
    }

    Camera* makeCamera(Vector3 position, Vector3 euler = {}, const std::string& name = "Camera") {
        GameObject* go = make(name);
        go->transform()->setPosition(position);
        go->transform()->setEulerAngles(euler);
        return go->addComponent<Camera>();
    }

    MeshRenderer* makeCube(Vector3 position, Color color = Color::red(), int layer = 0,
                           const std::string& name = "Cube") {
        GameObject* go = make(name);
        go->setLayer(layer);
        go->transform()->setPosition(position);
        go->addComponent<MeshFilter>()->sharedMesh = cube();
        auto* r = go->addComponent<MeshRenderer>();
        // A fresh material for each cube, so a test can change the shader or colour of one without
        // touching the others.
        auto m = std::make_shared<Material>("Lit");
        m->name = "CubeMaterial";
        m->setColor(color);
        r->setSharedMaterial(m);
        return r;
    }

    // Built on the first call and then shared, so a test that edits its vertices would change the
    // cubes of later tests too.
    static std::shared_ptr<Mesh> cube() {
        static std::shared_ptr<Mesh> m = PrimitiveMesh::cube();
        return m;
    }
};

} // namespace engine::test

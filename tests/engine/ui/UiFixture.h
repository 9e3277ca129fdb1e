#pragma once
// A headless world with the UI subsystem, an 800x600 screen (the canvases' reference resolution, so
// one canvas unit is one pixel unless a test changes the screen) and helpers to build UI and to
// drive the pointer frame by frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toast.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

// Rolls input edges over at the start of each frame, as the application's input service does.
class InputRoll : public Subsystem {
public:
    void pollInput() override { Input::beginFrame(0.02f); }
};

class UiFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerUiTypes();
        Input::reset();
        Input::setScreenSize(800, 600);
        Toast::hide();
        world->addSubsystem(std::make_shared<InputRoll>());
        ui = createUiSubsystem(*world, true);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Input::reset();
    }

    Canvas* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = make(name);
        auto* c = go->addComponent<Canvas>();
        c->referenceResolution = {800, 600};
        c->sortingOrder = sortingOrder;
        return c;
    }
    // A rectangle centred on its parent's centre, `size` canvas units, moved by `pos`.
    RectTransform* makeRect(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = make(name);
        go->transform()->setParent(parent->transform(), false);
        auto* rt = go->addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    UiImage* makeImage(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
        RectTransform* rt = makeRect(parent, name, pos, size);
        return rt->gameObject()->addComponent<UiImage>();
    }
    Button* makeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, int* clicks) {
        UiImage* img = makeImage(parent, name, pos, size);
        auto* b = img->gameObject()->addComponent<Button>();
        if (clicks) b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }

    // Screen point of a canvas-unit offset from the screen centre (800x600 screen).
    static Vector2 at(float x, float y) { return {400 + x, 300 + y}; }

    void pointerTo(Vector2 p) { Input::setMousePosition(p); }
    void press(Vector2 p) {
        Input::setMousePosition(p);
        Input::setMouseButton(0, true);
        step();
    }
    void moveHeld(Vector2 p) {
        Input::setMousePosition(p);
        step();
    }
    void release() {
        Input::setMouseButton(0, false);
        step();
    }
    void click(Vector2 p) {
        press(p);
        release();
    }

    UiSystem* ui = nullptr;
};

} // namespace engine::test

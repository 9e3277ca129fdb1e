/*
 * Drives a Slider with simulated pointer frames and checks its value, the rectangles that follow
 * it and what listeners hear. SetUp builds a slider ranging from 0 to 10 with its value at 0, and
 * its listener appends to heard, which serves as the record of notifications. The pointer helpers
 * each run one frame, so a result can be read straight after the call. The track spans 200 pixels,
 * so 20 pixels of travel are worth 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

// A 200x20 slider centred on the screen (x 300..500 in pixels), with a fill area and a handle.
class SliderTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Canvas* canvas = makeCanvas();
        UiImage* bg = makeImage(canvas->gameObject(), "Size", {0, 0}, {200, 20});
        slider = bg->gameObject()->addComponent<Slider>();
        RectTransform* fillArea = stretched(bg->gameObject(), "Fill Area");
        fill = stretched(fillArea->gameObject(), "Fill");
        fill->gameObject()->addComponent<UiImage>();
        RectTransform* handleArea = stretched(bg->gameObject(), "Handle Slide Area");
        handle = makeRect(handleArea->gameObject(), "Handle", {0, 0}, {20, 0});
        handle->gameObject()->addComponent<UiImage>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->onValueChanged.addListener([this](float v) { heard.push_back(v); });
        step();
    }
    // Anchors at opposite corners with a zero sizeDelta give the child its parent's exact
    // rectangle, here 200x20.
    RectTransform* stretched(GameObject* parent, const char* name) {
        RectTransform* rt = makeRect(parent, name, {0, 0}, {0, 0});
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        return rt;
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> heard;
};

TEST_F(SliderTest, DraggingMovesTheValueAndTellsListeners) {
    press({350, 300}); // a quarter along the track
    EXPECT_NEAR(slider->value, 2.5f, 1e-4f);
    moveHeld({450, 300});
    EXPECT_NEAR(slider->value, 7.5f, 1e-4f);
    moveHeld({900, 310}); // past the end, and off the slider: still dragging, clamped
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    release();
    moveHeld({300, 300}); // released: no longer follows
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    // One entry each for the press, the move and the clamped move; the release and the later move
    // add none.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[0], 2.5f, 1e-4f);
    EXPECT_NEAR(heard[1], 7.5f, 1e-4f);
    EXPECT_FLOAT_EQ(heard[2], 10.0f);
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    press({350, 300});
    release();
    EXPECT_NEAR(fill->anchorMax.x, 0.25f, 1e-5f);
    EXPECT_NEAR(handle->anchorMin.x, 0.25f, 1e-5f);
    // The handle is 20 wide, so its left edge plus 10 is its centre: 300 + 0.25 * 200 = 350.
    EXPECT_NEAR(handle->screenRect().x + 10.0f, 350.0f, 1e-3f);
    EXPECT_NEAR(fill->screenRect().width, 50.0f, 1e-3f);
}

TEST_F(SliderTest, AFilledImageFillTakesTheValueAsItsAmount) {
    auto* img = fill->getComponent<UiImage>();
    img->type = UiImage::Type::Filled;
    img->fillMethod = UiImage::FillMethod::Horizontal;
    slider->setValue(4.0f);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.4f);
    // For a Filled image the value goes into fillAmount (4 of 10 is 0.4) and the rectangle stays
    // fully stretched.
    EXPECT_EQ(fill->anchorMax, Vector2(1, 1));
}

TEST_F(SliderTest, GrabbingTheHandleOffCentreDoesNotMakeItJump) {
    slider->setValueWithoutNotify(5.0f);
    step();
    press({405, 300}); // 5 px right of the handle's centre at 400
    EXPECT_FLOAT_EQ(slider->value, 5.0f);
    // The 5 px grab offset is kept, so 20 px of travel add exactly 1. Without it, 425 would read
    // as 6.25.
    moveHeld({425, 300});
    EXPECT_NEAR(slider->value, 6.0f, 1e-4f);
    release();
}

TEST_F(SliderTest, WholeNumbersAndDirectionShapeTheValue) {
    slider->wholeNumbers = true;
    press({362, 300}); // 3.1 of 10
    release();
    EXPECT_FLOAT_EQ(slider->value, 3.0f);
    // At value 3 the handle sits at 360 and covers 362; reversed, it sits at 440.
    slider->direction = Slider::Direction::RightToLeft;
    step(); // the handle moves to the other end: 362 is now on the bare track
    press({362, 300});
    release();
    // Measured from the right end, (500 - 362) / 200 * 10 = 6.9, which rounds to 7.
    EXPECT_FLOAT_EQ(slider->value, 7.0f);
    EXPECT_NEAR(fill->anchorMin.x, 0.3f, 1e-5f);
}

TEST_F(SliderTest, ANotInteractableSliderIgnoresThePointer) {
    slider->interactable = false;
    press({450, 300});
    moveHeld({480, 300});
    release();
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, SetValueClampsAndNotifiesOnlyOnChange) {
    slider->setValue(42.0f);
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    slider->setValue(10.0f);
    slider->setValueWithoutNotify(1.0f);
    // Only the clamped 42 is heard: the second setValue repeats 10, and the last call is silent by
    // design.
    EXPECT_EQ(heard, std::vector<float>{10.0f});
    EXPECT_NEAR(slider->normalizedValue(), 0.1f, 1e-6f);
}

} // namespace
} // namespace engine::test

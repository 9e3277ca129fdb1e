#pragma once
// Input is process-wide state: every case starts and ends with none held.

#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace engine::test {

class InputReset : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }

    // One frame of `dt` seconds as the frame loop runs it.
    static void frame(float dt = 1.0f / 60.0f) { Input::beginFrame(dt); }
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            Input::beginFrame(dt);
    }
};

} // namespace engine::test

#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Test output stays readable; tests that care about log lines use LogCapture.
    engine::Log::setQuiet(getenv("SIDESLIP_TEST_VERBOSE") == nullptr);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include "engine/runtime/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests look at the log through captures; stderr would only bury failures.
    engine::Log::SetStderr(false);
    return RUN_ALL_TESTS();
}

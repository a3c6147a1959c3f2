#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/scene/ContentErrors.h"

namespace {
// Tests load broken content on purpose; one test's broken content must not stop the
// next test from saving.
class ForgetContentErrors : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::ContentErrors::Reset(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests look at the log through captures; stderr would only bury failures.
    engine::Log::SetStderr(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetContentErrors);
    return RUN_ALL_TESTS();
}

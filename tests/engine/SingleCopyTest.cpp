/*
 * Exercises the per-folder claim on temporary folders, inside one process and across a fork. A
 * claim lasts as long as the object that Claim returns, so holders live in named variables while
 * probes are temporaries that let go at the end of their statement. The last test also covers a
 * second copy's attempt to hand over.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <fmt/format.h>

#include "engine/platform/SingleCopy.h"

using engine::host::SingleCopy;

namespace {

// The process id keeps parallel runs apart, and the removal clears what an earlier run with the
// same id left behind.
std::filesystem::path FreshFolder(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / fmt::format("tiny-isles-{}-{}", name, getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SingleCopyTest, OneHolderPerFolderUntilItGoes) {
    auto dir = FreshFolder("copy");
    auto other = FreshFolder("other-copy");
    auto first = SingleCopy::Claim(dir.string());
    EXPECT_TRUE(first->Held());
    EXPECT_FALSE(SingleCopy::Claim(dir.string())->Held()) << "a second claim on the same folder";
    EXPECT_TRUE(SingleCopy::Claim(other.string())->Held()) << "another folder is another game";
    first.reset();
    EXPECT_TRUE(SingleCopy::Claim(dir.string())->Held()) << "free again once the holder is gone";
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(other);
}

// A holder killed outright leaves nothing stale behind: the kernel drops its lock.
TEST(SingleCopyTest, AKilledHolderFreesTheFolder) {
    auto dir = FreshFolder("killed-copy");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Claimed after the fork, so the holder is the child alone and not a copy of an object in
        // the parent.
        auto held = SingleCopy::Claim(dir.string());
        char c = held->Held() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried its claim; without this the parent could claim first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(SingleCopy::Claim(dir.string())->Held()) << "held by the other process";
    kill(child, SIGKILL);
    // kill can return before the child has ended, so wait for its exit before claiming.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(SingleCopy::Claim(dir.string())->Held());
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(dir);
}

// Without a copy to answer (no session bus, or nobody owning the folder's name) a hand-over
// reports that it did not happen.
TEST(SingleCopyTest, AHandOverWithNobodyToAnswerFails) {
    auto dir = FreshFolder("lonely-copy");
    auto first = SingleCopy::Claim(dir.string());
    auto second = SingleCopy::Claim(dir.string());
    ASSERT_FALSE(second->Held());
    EXPECT_FALSE(second->HandOver());
    std::filesystem::remove_all(dir);
}

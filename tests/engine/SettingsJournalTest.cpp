// The settings store with its journal kept in memory, as a browser page runs it: the page
// copies the folder to IndexedDB after each write, so the file alone, copied at any moment
// between writes, must be the whole database; and a folder a page stored while it ran in
// WAL (the file and its -wal) must open with every committed row.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::host::StoreJournal;

class SettingsJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-journal-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path File() const { return dir / "settings.sqlite"; }

    // The store's file copied on its own into a fresh folder, as the only thing a page would
    // find there next time, opened by a new store.
    std::string ValueInCopyOfFileAlone(const std::string& key) {
        const fs::path copy = dir / ("copy-" + std::to_string(++copies));
        fs::create_directory(copy);
        fs::copy_file(File(), copy / "settings.sqlite");
        SettingsStore reopened(copy.string(), StoreJournal::Memory);
        return reopened.GetString(key, "<none>");
    }

    fs::path dir;
    int copies = 0;
    engine::LogCapture log;
};

TEST_F(SettingsJournalTest, TheFileAloneHoldsEveryCommitAtOnce) {
    SettingsStore store(dir.string(), StoreJournal::Memory);
    store.SetString("save", "first");
    EXPECT_EQ(ValueInCopyOfFileAlone("save"), "first");
    store.SetString("save", "second");
    store.SetString("other", "kept");
    EXPECT_EQ(ValueInCopyOfFileAlone("save"), "second");
    EXPECT_EQ(ValueInCopyOfFileAlone("other"), "kept");
    store.DeleteKey("other");
    EXPECT_EQ(ValueInCopyOfFileAlone("other"), "<none>");
    // Going to the background checkpoints: nothing to copy in, and nothing beside the file.
    store.Checkpoint(SettingsStore::CheckpointMode::Truncate);
    EXPECT_EQ(ValueInCopyOfFileAlone("save"), "second");
    EXPECT_FALSE(log.Contains("failed")) << log.Lines().back();
    for (const std::string sidecar : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(dir / ("settings.sqlite" + sidecar))) << sidecar;
}

TEST_F(SettingsJournalTest, AFolderStoredInWalOpensWithEveryCommittedRow) {
    {
        // What a page stored before: the file and a WAL holding commits never checkpointed.
        SettingsStore store(dir.string(), StoreJournal::Wal);
        store.SetString("save", "checkpointed");
        store.Checkpoint(SettingsStore::CheckpointMode::Passive);
        store.SetString("save", "only in the WAL");
        store.SetString("language", "JPN");
        const fs::path kept = dir / "kept";
        fs::create_directory(kept);
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(File().string() + suffix, kept / ("settings.sqlite" + std::string(suffix)));
    }
    const fs::path kept = dir / "kept";
    ASSERT_GT(fs::file_size(kept / "settings.sqlite-wal"), 0u);
    {
        SettingsStore store(kept.string(), StoreJournal::Memory);
        EXPECT_EQ(store.GetString("save"), "only in the WAL");
        EXPECT_EQ(store.GetString("language"), "JPN");
        EXPECT_EQ(store.DamagedFileKeptAs(), "");
        // The WAL was copied into the file and removed with its index.
        EXPECT_FALSE(fs::exists(kept / "settings.sqlite-wal"));
        EXPECT_FALSE(fs::exists(kept / "settings.sqlite-shm"));
        store.SetString("save", "after the change");
    }
    fs::copy_file(kept / "settings.sqlite", File(), fs::copy_options::overwrite_existing);
    EXPECT_EQ(ValueInCopyOfFileAlone("save"), "after the change");
    EXPECT_EQ(ValueInCopyOfFileAlone("language"), "JPN");
}

}  // namespace

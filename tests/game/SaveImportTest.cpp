/*
 * Checks that importing a save file replaces the current record, that the record in place before
 * the first import is kept under a key of its own, and that a failed import leaves the store as it
 * was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Program.h"
#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

using engine::SettingsStore;

namespace {

// The temporary stream closes at the end of its statement, so the file is complete before its path
// is handed on. Binary mode keeps the bytes as given.
std::string Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

}  // namespace

TEST(SaveImportTest, ThePlayersOwnRecordIsKeptTheFirstTimeAndNeverBuriedByALaterFile) {
    auto dir = std::filesystem::temp_directory_path() / ("tiny-isles-import-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    SettingsStore store{std::string()};
    engine::LogCapture log;
    store.SetString("save", R"({"happiness": 123456})");  // the player's real record
    std::string a = Write(dir / "a.json", R"({"happiness": 1})");
    std::string b = Write(dir / "b.json", R"({"happiness": 2})");

    ASSERT_TRUE(app::ImportSave(store, a));
    EXPECT_EQ(store.GetString("save"), R"({"happiness": 1})");
    EXPECT_EQ(store.GetString(app::kReplacedKey), R"({"happiness": 123456})");
    // By now "save" holds the first imported file. Copying it aside again would overwrite the
    // player's own 123456 with 1.
    ASSERT_TRUE(app::ImportSave(store, b));
    EXPECT_EQ(store.GetString("save"), R"({"happiness": 2})");
    EXPECT_EQ(store.GetString(app::kReplacedKey), R"({"happiness": 123456})") << "still the player's own";

    // A file that cannot be read changes nothing.
    EXPECT_FALSE(app::ImportSave(store, (dir / "missing.json").string()));
    EXPECT_EQ(store.GetString("save"), R"({"happiness": 2})");
    EXPECT_TRUE(log.Contains("cannot be read"));
    std::filesystem::remove_all(dir);
}

/*
 * Tests SettingsStore, a key and value store in an SQLite file with a write-ahead log, mostly by
 * what a later start finds on disk. A test usually writes through one store, lets it close at the
 * end of a scope, then opens another on the same folder or reads the file through a separate
 * SQLite connection. Closing matters, because it moves the log into the main file; tests that need
 * rows only in the log copy the files while the store is still open. Damage is made by editing the
 * file's bytes, outages by blocking the folder or by an SQLite file layer whose writes can fail,
 * and kills by a forked writer. In each case the values must survive, and a file that was set
 * aside must keep its original bytes.
 */
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes exact, which the comparisons of damaged files depend on. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every row of prefs as the file holds it, read through a separate read-only connection.
std::map<std::string, std::string> RowsOnDisk(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // An ordinary read-only connection also reads the -wal file, so rows that are committed but
    // not yet checkpointed are included. CheckpointedValue, further down, is the helper that
    // leaves the log out.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // After a failed prepare the statement is null. The failure is already recorded, and the
    // caller gets an empty map.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        // The length comes from the byte count and not from a terminator, so the text is taken
        // exactly as stored.
        auto column = [&](int i) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                               static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        };
        rows[column(0)] = column(1);
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open. Finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// One text answer from a read-only connection (pragmas, the schema).
std::string QueryOnDisk(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Stays empty when the statement cannot be prepared or yields no row, so a caller comparing
    // with real text sees a failure.
    std::string answer;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return answer;
}

void ExecOnDisk(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opens for writing and creates the file if it is missing, which the damage makers use to
    // build databases from nothing. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<fs::path> DamagedCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // A kept log or index goes with its database and is not counted as a second copy. Other
        // endings do count: a leftover "settings.sqlite.damaged-20270101-000000.part" would be
        // listed, so the checks for exactly one copy also catch unfinished ones.
        if (name.starts_with("settings.sqlite.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    return found;
}

// Gives each test an empty folder of its own and a capture of the log. The store is handed the
// folder and picks the file name itself, and File() must agree with that name.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-store-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may stop while the folder is read-only, and nothing could then be removed from
        // it. The error code overloads keep cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path File() const { return dir / "settings.sqlite"; }

    fs::path dir;
    engine::LogCapture log;
};

TEST_F(SettingsStoreTest, ReopenKeepsOverwrittenAndDeletedKeys) {
    {
        SettingsStore store(dir.string());
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.FilePath(), File().string());
        store.SetString("music", "0.5");
        store.SetString("save", R"({"coins":1})");
        store.SetString("temp", "x");
        store.SetString("save", R"({"coins":2})");
        store.DeleteKey("temp");
        // Deleting a key that was never set counts as a successful write, as the next check shows.
        store.DeleteKey("never-set");
        EXPECT_TRUE(store.LastWriteSucceeded());
        EXPECT_EQ(store.GetString("save"), R"({"coins":2})");
    }
    {
        SettingsStore store(dir.string());
        EXPECT_EQ(store.GetString("music"), "0.5");
        EXPECT_EQ(store.GetString("save"), R"({"coins":2})");
        EXPECT_FALSE(store.HasKey("temp"));
        EXPECT_EQ(store.GetString("temp", "fallback"), "fallback");
        store.SetString("save", R"({"coins":3})");
    }
    SettingsStore store(dir.string());
    EXPECT_EQ(store.GetString("save"), R"({"coins":3})");
    // Two rows are left, music and save. Save was written three times and is still one row, and
    // temp was deleted.
    EXPECT_EQ(RowsOnDisk(File()).size(), 2u);
}

TEST_F(SettingsStoreTest, DeleteAllEmptiesTheStoreAndTheFile) {
    {
        SettingsStore store(dir.string());
        for (const char* key : {"a", "b", "save"}) store.SetString(key, "value");
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("save"));
        // Written after the wipe and before closing, so it shows that DeleteAll removes what came
        // before it and not what follows.
        store.SetString("after", "1");
    }
    SettingsStore store(dir.string());
    EXPECT_FALSE(store.HasKey("save"));
    EXPECT_EQ(store.GetString("after"), "1");
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"after", "1"}}));
}

TEST_F(SettingsStoreTest, TextsRoundTripExactly) {
    std::string everyByte;
    // Starts at 1, leaving out the zero byte. The result is not valid UTF-8, so it also shows that
    // text is stored byte for byte without being checked or converted.
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    const std::vector<std::string> texts = {
        "",
        R"(it's "quoted" \ and `ticked`)",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "%s %n {} {0} ?1 :name @p $v",
        "line\nbreak\r\n\ttab",
        "Ünïcødé 日本語 🐟 Привет tiếng Việt ภาษาไทย",
        everyByte,
        std::string(1 << 20, 'z'),
    };
    {
        SettingsStore store(dir.string());
        // Each text as a value, and as a key of its own.
        for (size_t i = 0; i < texts.size(); ++i) {
            store.SetString("value" + std::to_string(i), texts[i]);
            // The prefix keeps these apart from the "value" keys and gives the empty text a key
            // that is not empty.
            store.SetString("key:" + texts[i], std::to_string(i));
        }
        EXPECT_TRUE(store.IsPersistent());
    }
    SettingsStore store(dir.string());
    const auto rows = RowsOnDisk(File());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.GetString("value" + std::to_string(i)), texts[i]);
        EXPECT_EQ(store.GetString("key:" + texts[i]), std::to_string(i));
        ASSERT_TRUE(rows.contains("value" + std::to_string(i)));
        EXPECT_EQ(rows.at("value" + std::to_string(i)), texts[i]);
    }
    // Nine texts, each stored once as a value and once within a key, make 18 rows. Fewer would
    // mean that two keys had been taken for the same one.
    EXPECT_EQ(rows.size(), 2 * texts.size());
}

TEST_F(SettingsStoreTest, FileHasThePrefsTableInWalModeAndCheckpointsOnlyWhenAsked) {
    SettingsStore store(dir.string());
    // Well past the 1000 pages at which SQLite's automatic checkpoint would start the
    // WAL over: every one of these commits (a page each) must still be in it.
    for (int i = 0; i < 1500; ++i) store.SetString("save", "progress " + std::to_string(i));
    const fs::path wal = dir / "settings.sqlite-wal";
    // 1500 commits of at least one 4096-byte page come to 6,144,000 bytes, and the log adds a
    // header to each page, so the size must be above that. An automatic checkpoint on the way
    // would have let the log be reused and stay much smaller.
    EXPECT_GT(fs::file_size(wal), 1500u * 4096u);

    EXPECT_EQ(QueryOnDisk(File(), "PRAGMA journal_mode"), "wal");
    // The schema is compared as exact text, so any change to the table's definition shows up here,
    // even one that changes only the spacing.
    EXPECT_EQ(QueryOnDisk(File(), "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'"),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    EXPECT_EQ(QueryOnDisk(File(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "1");

    // Truncated, then started over with one small write so the next save only appends.
    store.Checkpoint(SettingsStore::CheckpointMode::Truncate);
    // The log has a 32-byte header and 24 more bytes for each page. Two pages make 8,272 bytes and
    // three make 12,392, so staying below 12,288 allows two pages at most.
    EXPECT_LT(fs::file_size(wal), 3u * 4096u);
    EXPECT_EQ(RowsOnDisk(File()).at("save"), "progress 1499");
}

TEST_F(SettingsStoreTest, InMemoryStoreNeverTouchesTheDisk) {
    SettingsStore store = SettingsStore::InMemory();
    store.SetString("a", "1");
    store.SetString("b", "2");
    store.DeleteKey("a");
    // Neither call has a file to work on; both must leave the values as they are.
    store.Checkpoint();
    store.OnIdle();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetString("b"), "2");
    EXPECT_TRUE(store.IsInMemoryOnly());
    EXPECT_FALSE(store.IsPersistent());
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
}

// One way of spoiling the settings file. The maker is called with the file's path in an existing,
// empty folder and has to create whatever should be found there.
struct Damage {
    const char* name;
    void (*make)(const fs::path& file);
    bool recoverable;  // the player's record can still be read from the damaged file
};

void WriteGarbage(const fs::path& file) { WriteFile(file, "this is not a database, just some text\n"); }

void WriteTruncatedDatabase(const fs::path& file) {
    // The page size has to be set before the first table is created, since it is fixed from then
    // on. The later cut is calculated from it.
    std::string sql = "PRAGMA page_size=4096; CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
    for (int i = 0; i < 200; ++i) sql += "INSERT INTO prefs VALUES('k" + std::to_string(i) + "', printf('%.1000c', 'v'));";
    ExecOnDisk(file, sql);
    // 200 rows of about 1000 bytes need roughly 200 KB. The file is cut to 24,676 bytes, which is
    // six whole pages and 100 bytes of the seventh, so the header is intact while most of the rows
    // are gone.
    fs::resize_file(file, 6 * 4096 + 100);
}

// A sound database whose prefs table has other columns. SQLite finds nothing wrong with it, so the
// store has to look at the table's shape to refuse it.
void WriteForeignTable(const fs::path& file) { ExecOnDisk(file, "CREATE TABLE prefs(name TEXT, data BLOB);"); }

// A store as the game leaves it, in WAL mode, with the player's record in it.
void WriteGoodStore(const fs::path& file) {
    // The store closes at the end of this function, and closing the last connection moves the log
    // into the file. The makers below edit the main file alone and depend on the rows being in it.
    SettingsStore store(file.parent_path().string());
    store.SetString("music", "0.8");
    store.SetString("save", "progress");
    store.SetString("zz", "last");
}

void SetHeaderByte(const fs::path& file, size_t at, char value) {
    std::string bytes = ReadFile(file);
    // The position must lie inside the file. The whole file is rewritten with one byte changed, so
    // nothing else differs from a good store.
    bytes[at] = value;
    WriteFile(file, bytes);
}

// The key of one row changed inside the key index only: the table still holds the row,
// and a quick check of the pages finds nothing wrong.
void WriteIndexMismatch(const fs::path& file) {
    WriteGoodStore(file);
    const int root = std::stoi(QueryOnDisk(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'"));
    const int pageSize = std::stoi(QueryOnDisk(file, "PRAGMA page_size"));
    std::string bytes = ReadFile(file);
    // SQLite numbers pages from 1, so root page 3 of 4096-byte pages starts at byte 8192.
    const size_t page = static_cast<size_t>(root - 1) * static_cast<size_t>(pageSize);
    const size_t at = bytes.find("save", page);
    // The search runs on to the end of the file, so this makes sure the match is in the index page
    // and not in a later one. No match at all gives the largest size, which fails here too.
    ASSERT_LT(at, page + static_cast<size_t>(pageSize));
    // Turns "save" into "savf", which still sorts between "music" and "zz". The index stays in
    // order and looks sound by itself; the fault shows only when it is compared with the table.
    bytes[at + 3] = 'f';
    WriteFile(file, bytes);
}

// SQLite refuses a schema format it does not know, and opens a file whose write version
// it does not know only for reading: neither can ever be written by this program.
void WriteUnknownSchemaFormat(const fs::path& file) {
    WriteGoodStore(file);
    // The schema format is a four-byte big-endian number at offset 44, so byte 47 is its lowest
    // byte. Formats 1 to 4 exist, and 9 is beyond them.
    SetHeaderByte(file, 47, 9);
}
void WriteUnknownWriteVersion(const fs::path& file) {
    WriteGoodStore(file);
    // Byte 18 holds the write version, where 1 means a rollback journal and 2 means WAL. A 3
    // leaves the file readable but not writable.
    SetHeaderByte(file, 18, 3);
}
void WriteUnknownReadVersion(const fs::path& file) {
    WriteGoodStore(file);
    // Byte 19 is the read version. Raising it stops SQLite from reading the file at all, although
    // the pages with the rows are untouched.
    SetHeaderByte(file, 19, 3);
}
void WriteFolder(const fs::path& file) {
    fs::create_directory(file);
    // Something inside the folder, so the test can tell that the folder was moved aside with its
    // contents and not replaced.
    WriteFile(file / "inside", "kept");
}

class SettingsStoreDamageTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SettingsStoreDamageTest, DamagedFileIsKeptAsideAndWhatItHoldsIsRecovered) {
    GetParam().make(File());
    const bool folder = fs::is_directory(File());
    // Taken before a store opens the folder, because opening moves the damaged file away and puts
    // another in its place.
    const std::string damagedBytes = folder ? ReadFile(File() / "inside") : ReadFile(File());
    {
        SettingsStore store(dir.string());
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(log.Contains("is damaged")) << ::testing::PrintToString(log.Lines());
        EXPECT_FALSE(store.DamagedFileKeptAs().empty());
        if (GetParam().recoverable) {
            EXPECT_EQ(store.GetString("save"), "progress");
            EXPECT_EQ(store.GetString("zz"), "last");
            // WriteGoodStore wrote exactly three keys, so a row lost or counted twice in the
            // recovery shows here.
            EXPECT_EQ(store.RecoveredKeys(), 3u);
        } else {
            EXPECT_FALSE(store.HasKey("save"));
            // Nothing came back, so a new value is stored to show that the replacement file works
            // and is the one the next start opens.
            store.SetString("save", "fresh");
        }
    }
    const auto copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    // The comparison is made inside EXPECT_TRUE, so a mismatch does not print two whole binary
    // files.
    EXPECT_TRUE((folder ? ReadFile(copies[0] / "inside") : ReadFile(copies[0])) == damagedBytes)
        << "the damaged file was changed";

    // The capture still holds the first start's message, which would make the check for a quiet
    // second start fail.
    log.Clear();
    SettingsStore store(dir.string());
    EXPECT_EQ(store.GetString("save"), GetParam().recoverable ? "progress" : "fresh");
    EXPECT_FALSE(log.Contains("is damaged"));
    EXPECT_TRUE(store.DamagedFileKeptAs().empty());
    // A start on a healthy file must not set anything aside, so the single copy from the first
    // start is still the only one.
    EXPECT_EQ(DamagedCopies(dir).size(), 1u);
    EXPECT_EQ(QueryOnDisk(File(), "PRAGMA integrity_check"), "ok");
}

// The last argument names each case after its damage. Test names take letters, digits and
// underscores, and they must differ, so new entries need names of that kind.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsStoreDamageTest,
                         ::testing::Values(Damage{"Garbage", WriteGarbage, false},
                                           Damage{"TruncatedDatabase", WriteTruncatedDatabase, false},
                                           Damage{"ForeignPrefsTable", WriteForeignTable, false},
                                           Damage{"FolderInItsPlace", WriteFolder, false},
                                           Damage{"IndexDisagreesWithTable", WriteIndexMismatch, true},
                                           Damage{"UnknownSchemaFormat", WriteUnknownSchemaFormat, true},
                                           Damage{"UnknownWriteVersion", WriteUnknownWriteVersion, true},
                                           Damage{"UnknownReadVersion", WriteUnknownReadVersion, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ATruncatedFileGivesBackTheRowsBeforeTheCut) {
    WriteTruncatedDatabase(File());
    SettingsStore store(dir.string());
    EXPECT_TRUE(store.IsPersistent());
    // How many rows survive the cut is left open; it only has to be fewer than all. What is pinned
    // is that a returned row is complete: 1000 characters, never a shortened value.
    EXPECT_LT(store.RecoveredKeys(), 200u);
    for (int i = 0; i < 200; ++i) {
        if (store.HasKey("k" + std::to_string(i))) {
            EXPECT_EQ(store.GetString("k" + std::to_string(i)), std::string(1000, 'v'));
        }
    }
}

// The player's store after a session: a record that fits its page, one that spills onto
// overflow pages, and a small setting, all checkpointed into the file.
struct Contents {
    std::string save = "{\"islandSaves\":[" + std::string(2400, 'g') + "],\"happiness\":4321}";
    // With 9,003 bytes the value cannot fit in two 4096-byte pages. The different ending shows
    // whether the chain of pages was followed to its last one.
    std::string big = std::string(9000, 'b') + "end";
};

void WriteStoreWith(const fs::path& file, const Contents& c) {
    // Only the folder of the path is used, since the store names its own file. A caller that wants
    // another name has to rename the result, as the interrupted recovery test does.
    SettingsStore store(file.parent_path().string());
    store.SetString("language", "fr");
    store.SetString("save", c.save);
    store.SetString("save.damaged.46000", c.big);
}

struct ByteDamage {
    std::string name;
    size_t at;         // where in the file
    int value;         // the byte written there; -1 cuts the file at `at`
    bool bigIsWhole;  // the overflowing row's pages are all still there
};

std::vector<ByteDamage> EveryClassOfByteDamage() {
    // Gives 200 cases for the file header, 72 for the page headers and two cuts, at 8192 and 12288
    // bytes: 274 in all. The value 0x100 does not fit in a byte, so it can stand for "invert what
    // is there" without clashing with a real value.
    std::vector<ByteDamage> cases;
    const int pageSize = 4096;
    // Every byte of the file header, flipped and cleared.
    for (size_t at = 0; at < 100; ++at) {
        cases.push_back({"header byte " + std::to_string(at) + " flipped", at, 0x100, true});
        cases.push_back({"header byte " + std::to_string(at) + " cleared", at, 0, true});
    }
    // Every byte of each b-tree page's header (the schema's, the table's, the index's) and
    // the first cell pointers, flipped and cleared.
    for (size_t page : {0, 1, 2})
        for (size_t b = 0; b < 12; ++b) {
            // The first page begins with the 100-byte file header, so its own header starts at
            // 100, while the others start at the page's edge. Byte 3 of the second page is
            // therefore at 4099. A leaf page's header is 8 bytes long, so bytes 8 to 11 are its
            // first two cell pointers.
            const size_t at = page * pageSize + (page == 0 ? 100 : 0) + b;
            cases.push_back({"page " + std::to_string(page + 1) + " byte " + std::to_string(b) + " flipped", at, 0x100, true});
            cases.push_back({"page " + std::to_string(page + 1) + " byte " + std::to_string(b) + " cleared", at, 0, true});
        }
    // The file cut just after the table's page and just after the index's.
    for (size_t pages = 2; pages <= 3; ++pages)
        cases.push_back({"cut after page " + std::to_string(pages), pages * pageSize, -1, false});
    return cases;
}

void Apply(const fs::path& file, const ByteDamage& d) {
    std::string bytes = ReadFile(file);
    if (d.value < 0) bytes.resize(d.at);
    else bytes[d.at] = static_cast<char>(d.value == 0x100 ? ~bytes[d.at] : d.value);
    WriteFile(file, bytes);
}

TEST_F(SettingsStoreTest, EveryWholeRowComesBackWhateverSingleByteIsDamaged) {
    const Contents c;
    // Hundreds of recoveries, each syncing its files: in memory when the machine has a RAM
    // folder, where a sync costs nothing.
    char ram[] = "/dev/shm/settings-store-test-XXXXXX";
    const bool inRam = fs::is_directory("/dev/shm") && mkdtemp(ram) != nullptr;
    // Hides the fixture's folder of the same name. TearDown knows only the fixture's own, so a RAM
    // folder has to be removed at the end of this test.
    const fs::path dir = inRam ? fs::path(ram) : this->dir;
    // The rows checkpointed into the file, and the same rows still only in the WAL (a start
    // after a kill): the file's pages then hold an empty table.
    const fs::path inFile = dir / "in-file", inWal = dir / "in-wal";
    fs::create_directories(inFile);
    fs::create_directories(inWal);
    WriteStoreWith(inFile / "settings.sqlite", c);
    // The positions in the damage list are worked out for this page size and would miss the page
    // headers with any other.
    ASSERT_EQ(QueryOnDisk(inFile / "settings.sqlite", "PRAGMA page_size"), "4096");
    ASSERT_FALSE(fs::exists(inFile / "settings.sqlite-wal")) << "the rows are in the file itself";
    {
        SettingsStore store(inWal.string());
        store.SetString("language", "fr");
        store.SetString("save", c.save);
        store.SetString("save.damaged.46000", c.big);
        // Copied while the store is open and before any checkpoint. Once it closes, the log would
        // be moved into the file and this second starting state would be gone.
        fs::copy_file(inWal / "settings.sqlite", dir / "wal-main");
        fs::copy_file(inWal / "settings.sqlite-wal", dir / "wal-log");
    }
    // Hundreds of damaged files would flood the error output with expected messages. It is
    // switched back on after the loops.
    engine::Log::SetStderr(false);
    for (const fs::path& pristine : {inFile, inWal})
        for (const ByteDamage& d : EveryClassOfByteDamage()) {
            SCOPED_TRACE(pristine.filename().string() + ": " + d.name);
            const fs::path data = dir / "data";
            // Each case starts from an empty folder, since copies kept from the previous case
            // would otherwise mix with this one.
            fs::remove_all(data);
            fs::create_directories(data);
            if (pristine == inWal) {
                fs::copy_file(dir / "wal-main", data / "settings.sqlite");
                fs::copy_file(dir / "wal-log", data / "settings.sqlite-wal");
            } else {
                fs::copy_file(pristine / "settings.sqlite", data / "settings.sqlite");
            }
            // The list assumes at least the pages of the filled file. A cut at 12288 bytes, for
            // example, would change nothing in a file of exactly three pages, and writing past the
            // end is not possible.
            if (d.at >= fs::file_size(data / "settings.sqlite")) continue;  // a file too short for this damage
            Apply(data / "settings.sqlite", d);
            {
                SettingsStore store(data.string());
                EXPECT_TRUE(store.IsPersistent());
                EXPECT_EQ(store.GetString("save"), c.save);
                EXPECT_EQ(store.GetString("language"), "fr");
                // A cut takes the long value's overflow pages with it, so that row cannot be asked
                // for when the rows are in the file. When they are in the log, which is left
                // whole, it must come back even then.
                if (d.bigIsWhole || pristine == inWal) {
                    EXPECT_EQ(store.GetString("save.damaged.46000"), c.big);
                }
            }
            // What came back is in the file the next start opens.
            SettingsStore again(data.string());
            EXPECT_EQ(again.GetString("save"), c.save);
            EXPECT_TRUE(again.DamagedFileKeptAs().empty());
        }
    // A file whose whole header is gone is no database to SQLite; its WAL still holds the rows.
    const fs::path data = dir / "no-header";
    fs::create_directories(data);
    std::string main = ReadFile(dir / "wal-main");
    // Guards the point of this case: if the record were also in the main file, its return would
    // not show that the log had been read.
    ASSERT_EQ(main.find(c.save), std::string::npos) << "the rows are only in the WAL";
    // The 100 bytes are replaced by as many zeros, so every page stays at its place and only the
    // header is lost.
    main.replace(0, 100, std::string(100, '\0'));
    WriteFile(data / "settings.sqlite", main);
    fs::copy_file(dir / "wal-log", data / "settings.sqlite-wal");
    {
        SettingsStore store(data.string());
        EXPECT_EQ(store.GetString("save"), c.save);
        EXPECT_EQ(store.GetString("save.damaged.46000"), c.big);
    }
    engine::Log::SetStderr(true);
    if (inRam) fs::remove_all(dir);
}

TEST_F(SettingsStoreTest, RowsUnderADamagedRootComeBackAsTheWalLastHadThem) {
    // Starting from 100 gives all keys the same length, k100 to k159, so their text order is also
    // their number order.
    const auto key = [](int i) { return "k" + std::to_string(100 + i); };
    {
        SettingsStore store(dir.string());
        // Sixty values of 300 characters are 18,000 bytes, more than one page holds. The table
        // therefore grows a root page that only points to leaves, which is the page damaged below.
        for (int i = 0; i < 60; ++i) store.SetString(key(i), std::string(300, 'a'));
    }
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        // The later rows changed since the last checkpoint: their pages are new only in the WAL.
        SettingsStore store(dir.string());
        for (int i = 30; i < 60; ++i) store.SetString(key(i), std::string(300, 'n'));
        // Both files are taken while the store is open, so the new values of rows 30 to 59 are in
        // the copied log and their old values are still in the copied file.
        fs::copy_file(File(), data / "settings.sqlite");
        fs::copy_file(dir / "settings.sqlite-wal", data / "settings.sqlite-wal");
    }
    std::string main = ReadFile(data / "settings.sqlite");
    ASSERT_EQ(QueryOnDisk(File(), "SELECT rootpage FROM sqlite_master WHERE name = 'prefs'"), "2");
    // Page 2 starts at byte 4096, and its first byte is the page type. The value 5 marks an
    // interior table page.
    ASSERT_EQ(main[4096], 0x05) << "the table's root is an interior page over its leaves";
    main[4096] = 0;  // no reader can follow it to the leaves now
    WriteFile(data / "settings.sqlite", main);
    SettingsStore store(data.string());
    EXPECT_FALSE(store.DamagedFileKeptAs().empty());
    // Rows 0 to 29 have to be found on leaves in the file, and rows 30 to 59 on newer versions of
    // leaves in the log. A recovery that ignored the log would bring back 'a' for the later rows.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(store.GetString(key(i)), std::string(300, i < 30 ? 'a' : 'n')) << key(i);
}

// The moments a kill can interrupt a recovery, as the next start finds them.
TEST_F(SettingsStoreTest, ARecoveryInterruptedAnywhereIsFinishedOrDoneAgain) {
    const Contents c;
    // A point at which a recovery was cut off, given by what it left in the folder. Either the new
    // store was still being built and must be done again, or it was complete and only has to be
    // put in place.
    struct Moment {
        const char* name;
        bool leaveRecovering;  // a recovered store half built beside the file
        bool leaveRecovered;   // the finished recovered store not yet renamed
        bool walGone;          // the damaged file's WAL already removed
    };
    for (const Moment m : {Moment{"while copying or building", true, false, false},
                           Moment{"before the WAL went", false, true, false},
                           Moment{"before the rename", false, true, true}}) {
        SCOPED_TRACE(m.name);
        // Every moment starts from an empty folder, so leftovers of one cannot help or disturb the
        // next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteStoreWith(File(), c);
        Apply(File(), {"", 2 * 4096, 0x100, true});  // the index page's type
        // Read before any store opens the folder. The kept copy must equal these bytes in all
        // three moments, whether an earlier start or this one made it.
        const std::string damaged = ReadFile(File());
        if (m.leaveRecovering) {
            // Too short to be a database, so it must be thrown away and built anew, as must the
            // half-made copies beside it.
            WriteFile(dir / "settings.sqlite.recovering", "SQLite format 3");
            WriteFile(dir / "settings.sqlite.damaged-20270101-000000.part", "half a copy");
            WriteFile(dir / "settings.sqlite.damaged-20270101-000000.reading", "half a copy");
        }
        if (m.leaveRecovered) {
            // What the interrupted start had built: a complete store of the recovered rows.
            const fs::path built = dir / "built";
            fs::create_directories(built);
            // Built in a folder of its own because a store always uses the same file name. Closing
            // it puts the rows in the main file, so moving that one file is enough.
            WriteStoreWith(built / "settings.sqlite", c);
            fs::rename(built / "settings.sqlite", dir / "settings.sqlite.recovered");
            WriteFile(dir / "settings.sqlite.damaged-20270101-000000", damaged);
            // The note holds the path of the kept copy. The finishing start did not make that copy
            // itself, yet it must still report it through DamagedFileKeptAs.
            WriteFile(dir / "settings.sqlite.recovered-from", (dir / "settings.sqlite.damaged-20270101-000000").string());
            // Belongs to neither database. If it stayed beside the recovered store when that takes
            // the file's name, SQLite would find it as that store's log.
            if (!m.walGone) WriteFile(dir / "settings.sqlite-wal", "a WAL that is not this file's");
        }
        {
            SettingsStore store(dir.string());
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_EQ(store.GetString("save"), c.save);
            EXPECT_FALSE(store.DamagedFileKeptAs().empty()) << "the player hears of the damage";
            EXPECT_FALSE(store.KeptAsideWasNewer()) << "damage is not a newer version";
        }
        for (const char* left : {"settings.sqlite.recovering", "settings.sqlite.recovered", "settings.sqlite.recovered-from",
                                 "settings.sqlite.damaged-20270101-000000.part", "settings.sqlite.damaged-20270101-000000.reading"})
            EXPECT_FALSE(fs::exists(dir / left)) << left;
        const auto copies = DamagedCopies(dir);
        // A start that finishes an earlier recovery must use the copy already made and not add
        // another.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(ReadFile(copies[0]) == damaged) << "the damaged file is kept as it was found";
        SettingsStore again(dir.string());
        EXPECT_EQ(again.GetString("save"), c.save);
        EXPECT_EQ(QueryOnDisk(File(), "PRAGMA integrity_check"), "ok");
    }
}

TEST_F(SettingsStoreTest, AStoreFromANewerGameIsKeptAsideNotRestamped) {
    const Contents c;
    WriteStoreWith(File(), c);
    // The version this program writes is 1, as the check on the replacement file shows, so 7 marks
    // a file from a later version. Its rows and pages are otherwise in perfect order.
    ExecOnDisk(File(), "PRAGMA user_version = 7");
    const std::string newer = ReadFile(File());
    {
        SettingsStore store(dir.string());
        EXPECT_TRUE(log.Contains("newer than this game's")) << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(store.GetString("save"), c.save);
        EXPECT_FALSE(store.DamagedFileKeptAs().empty());
        EXPECT_TRUE(store.KeptAsideWasNewer()) << "the player hears it is a newer version's, not damage";
    }
    const auto copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    // The newer file must be kept exactly, its version number included, so that the newer program
    // can still use it. Its rows are carried into a new file stamped with this program's own
    // version.
    EXPECT_TRUE(ReadFile(copies[0]) == newer);
    EXPECT_EQ(QueryOnDisk(copies[0], "PRAGMA user_version"), "7");
    EXPECT_EQ(QueryOnDisk(File(), "PRAGMA user_version"), "1");
    {
        SettingsStore later(dir.string());
        EXPECT_FALSE(later.KeptAsideWasNewer()) << "told once, at the start that found it";
    }

    // Killed before the recovered store went in place: the next start finishes and still says so.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path built = dir / "built";
    fs::create_directories(built);
    WriteStoreWith(built / "settings.sqlite", c);
    fs::rename(built / "settings.sqlite", dir / "settings.sqlite.recovered");
    WriteFile(dir / "settings.sqlite.damaged-20270101-000000", newer);
    // The same files as in the moment "before the rename" of the previous test, with no extra note
    // that the file was newer. There KeptAsideWasNewer must be false and here true, and what
    // differs is the content of the set-aside file.
    WriteFile(dir / "settings.sqlite", newer);
    WriteFile(dir / "settings.sqlite.recovered-from", (dir / "settings.sqlite.damaged-20270101-000000").string());
    SettingsStore finished(dir.string());
    EXPECT_EQ(finished.GetString("save"), c.save);
    EXPECT_TRUE(finished.KeptAsideWasNewer());
}

// Shared checks for a store that could not open its file: it keeps working on
// memory, logs once, and writes what changed as soon as the file can be opened.
void RunWhileUnavailable(SettingsStore& store, engine::LogCapture& log) {
    EXPECT_FALSE(store.IsPersistent());
    // With no delay between attempts, each OnIdle below may try the file again. The single "cannot
    // open" in the log then shows that repeated failures stay quiet, and not that no attempt was
    // made.
    store.SetRetryDelay(std::chrono::milliseconds(0));
    store.SetString("save", "while down");
    store.SetString("gone", "x");
    store.DeleteKey("gone");
    // This key was not set in this session, but one of the callers has it in the file it blocked.
    // The deletion has to be remembered and carried out when the file opens, or the old row would
    // come back.
    store.DeleteKey("old-gone");
    for (int i = 0; i < 5; ++i) store.OnIdle();
    EXPECT_EQ(store.GetString("save"), "while down");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_FALSE(store.LastWriteSucceeded());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log.Count("cannot open"), 1u) << ::testing::PrintToString(log.Lines());
}

TEST_F(SettingsStoreTest, UncreatableFolderRunsOnMemoryAndCatchesUpLater) {
    // A file where the data folder should be: creating it fails even for root.
    const fs::path blocker = dir / "blocker";
    WriteFile(blocker, "");
    const fs::path dataDir = blocker / "data";
    {
        SettingsStore store(dataDir.string());
        RunWhileUnavailable(store, log);

        fs::remove(blocker);
        // Checkpoint is the call that tries the file again here; the test with the blocked WAL
        // index leaves that to OnIdle.
        store.Checkpoint();
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.LastWriteSucceeded());
        EXPECT_TRUE(log.Contains("working again"));
        // Exactly one row: "gone" was set and deleted while the store was on memory, so it must
        // not reach the file.
        EXPECT_EQ(RowsOnDisk(dataDir / "settings.sqlite"),
                  (std::map<std::string, std::string>{{"save", "while down"}}));
    }
    SettingsStore store(dataDir.string());
    EXPECT_EQ(store.GetString("save"), "while down");
}

// The folder comes back holding a damaged file: what memory has is newer than anything in it.
TEST_F(SettingsStoreTest, AStoreOnMemoryThatMeetsADamagedFileKeepsWhatMemoryHas) {
    const fs::path blocker = dir / "blocker";
    WriteFile(blocker, "");
    const fs::path dataDir = blocker / "data";
    {
        SettingsStore store(dataDir.string());
        RunWhileUnavailable(store, log);
        fs::remove(blocker);
        fs::create_directories(dataDir);
        WriteFile(dataDir / "settings.sqlite", "this is not a database, just some text\n");
        // The first attempt that gets through meets the damaged file. It must be set aside as at a
        // start, and the new file filled from memory.
        store.Checkpoint();
        EXPECT_TRUE(log.Contains("is damaged"));
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.LastWriteSucceeded());
        EXPECT_EQ(store.GetString("save"), "while down");
    }
    SettingsStore store(dataDir.string());
    EXPECT_EQ(store.GetString("save"), "while down");
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(SettingsStoreTest, UnopenableFileKeepsItsValuesReadableAndCatchesUpLater) {
    {
        SettingsStore store(dir.string());
        store.SetString("music", "0.8");
        store.SetString("old-gone", "y");
        store.SetString("save", "before");
    }
    // A folder in place of the WAL index: the file cannot be opened for writing.
    const fs::path shm = dir / "settings.sqlite-shm";
    fs::create_directory(shm);
    {
        SettingsStore store(dir.string());
        // The file can still be read although it cannot be opened for writing, so its values are
        // loaded before the store falls back to memory.
        EXPECT_EQ(store.GetString("music"), "0.8");
        RunWhileUnavailable(store, log);

        fs::remove(shm);
        store.OnIdle();
        EXPECT_TRUE(store.IsPersistent());
    }
    SettingsStore store(dir.string());
    // What was on disk and what changed in memory are merged: music is untouched, save has the
    // later value, and the deletion of old-gone has reached the file.
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"music", "0.8"}, {"save", "while down"}}));
}

TEST_F(SettingsStoreTest, ReadOnlyFolderRunsOnMemoryAndCatchesUpLater) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the tests above block opening another way";
    { SettingsStore(dir.string()).SetString("music", "0.8"); }
    // The files can still be listed and read, but nothing new can be created beside them, which a
    // database in WAL mode needs in order to be written.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        SettingsStore store(dir.string());
        EXPECT_EQ(store.GetString("music"), "0.8");
        RunWhileUnavailable(store, log);

        fs::permissions(dir, fs::perms::owner_all);
        store.Checkpoint();
        EXPECT_TRUE(store.IsPersistent());
    }
    SettingsStore store(dir.string());
    EXPECT_EQ(store.GetString("save"), "while down");
    EXPECT_EQ(store.GetString("music"), "0.8");
}

// The default VFS, watched: writes can be made to fail (a full or failing disk),
// and syncs are counted.
class TestDisk {
public:
    TestDisk() {
        // Fetched before this one is registered as the default. Asked for afterwards, it would
        // return this object's own table and the calls would go round in a circle.
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        // Version 2 is the one that has xCurrentTimeInt64, which is forwarded below. Version 3
        // would add the system call hooks, which are not.
        vfs_.iVersion = 2;
        vfs_.zName = "test-disk";
        // SQLite allocates this many bytes for each open file. The space holds this class's File
        // with the default layer's own file object directly behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = Open;
        // Each forwarder passes the default layer's own pointer and not this one, because that
        // layer's functions expect their own data behind it.
        vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return Base(v)->xDelete(Base(v), n, s); };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* r) { return Base(v)->xAccess(Base(v), n, f, r); };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
            return Base(v)->xFullPathname(Base(v), n, size, out);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) { return Base(v)->xDlOpen(Base(v), n); };
        vfs_.xDlError = [](sqlite3_vfs* v, int n, char* m) { Base(v)->xDlError(Base(v), n, m); };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* s) { return Base(v)->xDlSym(Base(v), h, s); };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { Base(v)->xDlClose(Base(v), h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) { return Base(v)->xRandomness(Base(v), n, out); };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return Base(v)->xSleep(Base(v), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* t) { return Base(v)->xCurrentTime(Base(v), t); };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* m) { return Base(v)->xGetLastError(Base(v), n, m); };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) { return Base(v)->xCurrentTimeInt64(Base(v), t); };
        // Registered as the default, so a store that names no file layer uses it without knowing.
        // It must happen before the store opens, since a connection keeps the layer it was opened
        // with.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~TestDisk() { sqlite3_vfs_unregister(&vfs_); }
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    // The code is returned for each write until SQLITE_OK is set again. Reads, truncation, syncs
    // and locks go on working, as they would on a full disk.
    void FailWrites(int code) { writeError_ = code; }
    int Syncs() const { return syncs_; }

private:
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    int writeError_ = SQLITE_OK;
    // A plain counter that a checkpoint on a worker thread may also raise. The test reads it only
    // when no idle checkpoint is running, which is what WaitForIdleCheckpoint is for.
    int syncs_ = 0;

    struct File {
        // Must stay the first member: SQLite holds a pointer to this part, and the casts back to
        // File rely on both having the same address.
        sqlite3_file file;
        sqlite3_file* real;
        TestDisk* disk;
    };

    static sqlite3_vfs* Base(sqlite3_vfs* v) { return static_cast<TestDisk*>(v->pAppData)->base_; }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        file->file.pMethods = nullptr;
        // The default layer's file object lies right after this struct, in the room reserved
        // through szOsFile.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->disk = static_cast<TestDisk*>(v->pAppData);
        const int rc = Base(v)->xOpen(Base(v), name, file->real, flags, outFlags);
        // SQLite calls xClose whenever the methods are set, even after a failed open. They are
        // therefore set here exactly when the default layer set its own, so close is forwarded
        // only if there is something to close.
        if (file->real->pMethods) file->file.pMethods = &kMethods;
        return rc;
    }

    // One entry for each slot, in the order of the SQLite struct, so a line added or moved shifts
    // everything after it. Version 3 includes the last two, for memory-mapped reads. All of them
    // unwrap the real file and pass the call on; only the write and sync entries do more.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
        [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); },
        [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
            const int error = reinterpret_cast<File*>(f)->disk->writeError_;
            return error != SQLITE_OK ? error : Real(f)->pMethods->xWrite(Real(f), p, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); },
        [](sqlite3_file* f, int flags) {
            ++reinterpret_cast<File*>(f)->disk->syncs_;
            return Real(f)->pMethods->xSync(Real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
        [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
        [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int i, int size, int extend, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), i, size, extend, p);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
    };

};

class SettingsStoreDiskTest : public SettingsStoreTest {
protected:
    // A member of the fixture, so it is registered before the test body opens a store and is still
    // there after the body's stores have closed.
    TestDisk disk;
};

TEST_F(SettingsStoreDiskTest, SavesOnlyAppendAndSyncingWaitsForCheckpoints) {
    SettingsStore store(dir.string());
    std::string save(4096, 'x');
    for (int round = 0; round < 3; ++round) {
        const int before = disk.Syncs();
        for (int i = 0; i < 50; ++i) {
            // The first letter runs through the alphabet, so each save differs from the one before
            // and has something new to write.
            save[0] = static_cast<char>('a' + i % 26);
            store.SetString("save", save);
        }
        // synchronous=NORMAL: a commit appends to the WAL without waiting for the disk.
        EXPECT_EQ(disk.Syncs(), before) << "round " << round;
        store.OnIdle();
        // The checkpoint may run on another thread, so the count is compared only once it has
        // finished.
        store.WaitForIdleCheckpoint();
        EXPECT_GT(disk.Syncs(), before) << "round " << round;
    }
}

class SettingsStoreWriteFailureTest : public SettingsStoreDiskTest, public ::testing::WithParamInterface<int> {
protected:
    // Fails the disk, runs the changes, then lets the disk work and checks the
    // store caught up; returns the store to its caller in the caught-up state.
    template <typename Changes>
    void FailWhile(SettingsStore& store, Changes changes) {
        // The changes must include at least one write, otherwise nothing fails and the checks that
        // follow do not hold. They are made before the disk recovers, so all of them have to be
        // kept in memory.
        disk.FailWrites(GetParam());
        changes();
        EXPECT_FALSE(store.LastWriteSucceeded());
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_GT(store.PendingChanges(), 0u);
        disk.FailWrites(SQLITE_OK);
        // Without this the next attempt would wait for the delay to pass and the store would still
        // look broken here. The key "after" that follows turns up in the rows the callers expect.
        store.SetRetryDelay(std::chrono::milliseconds(0));
        store.SetString("after", "1");
        store.OnIdle();
        store.WaitForIdleCheckpoint();
        EXPECT_TRUE(store.LastWriteSucceeded());
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.PendingChanges(), 0u);
        // A long delay, so that a later use of this helper does not begin with attempts coming due
        // at once.
        store.SetRetryDelay(std::chrono::seconds(60));
    }
};

TEST_P(SettingsStoreWriteFailureTest, FailedWritesStayInMemoryLogOnceAndAreWrittenLater) {
    SettingsStore store(dir.string());
    store.SetString("keep", "1");
    store.SetString("gone", "1");
    store.SetString("old", "1");

    FailWhile(store, [&] {
        store.SetString("keep", "2");
        store.DeleteKey("gone");
        for (int i = 0; i < 20; ++i) store.SetString("save", "progress " + std::to_string(i));
        store.OnIdle();
        store.Checkpoint();
        EXPECT_EQ(store.GetString("keep"), "2");
        EXPECT_EQ(store.GetString("save"), "progress 19");
    });
    // More than twenty writes and two checkpoints failed, but the outage is logged once. The
    // second outage below adds one more line, which gives 2.
    EXPECT_EQ(log.Count("failed"), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{
                                      {"keep", "2"}, {"old", "1"}, {"save", "progress 19"}, {"after", "1"}}));

    FailWhile(store, [&] {
        // The wipe happens while the file cannot be written and four rows are still in it. It has
        // to be remembered as a wipe, since writing only the new keys later would leave the old
        // rows behind.
        store.DeleteAll();
        store.SetString("fresh", "1");
        EXPECT_FALSE(store.HasKey("old"));
    });
    EXPECT_EQ(log.Count("failed"), 2u);
    EXPECT_EQ(RowsOnDisk(File()), (std::map<std::string, std::string>{{"fresh", "1"}, {"after", "1"}}));
}

// A full disk and a failed write are different SQLite errors, and the store must treat both as a
// passing outage, not as damage.
INSTANTIATE_TEST_SUITE_P(Errors, SettingsStoreWriteFailureTest, ::testing::Values(SQLITE_FULL, SQLITE_IOERR_WRITE),
                         [](const auto& info) { return info.param == SQLITE_FULL ? "DiskFull" : "IoError"; });

// The whole value follows from its number, so any mixture of two values can be recognised. For 27
// it is "27:" and 227 times 'b'; lengths run from 200 to 499, so neighbouring values differ in
// size as well.
std::string WriterValue(long n) { return std::to_string(n) + ":" + std::string(200 + n % 300, 'a' + n % 26); }

// The number a writer value was made from, or -1 when it is not one of them.
long WriterNumber(const std::string& value) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return -1;
    const long n = std::strtol(value.substr(0, colon).c_str(), nullptr, 10);
    // The value is built again from the number and compared in full, so a shortened or mixed one
    // gives -1 even when its number can be read.
    return WriterValue(n) == value ? n : -1;
}

TEST_F(SettingsStoreTest, KilledWriterLeavesEveryCommittedValue) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        SettingsStore store(dir.string());
        for (long n = 1; n < 10'000'000; ++n) {
            // The counter is committed before the slot with the same number. The last check of the
            // test depends on this order.
            store.SetString("counter", WriterValue(n));
            store.SetString("slot" + std::to_string(n % 7), WriterValue(n));
            // Checkpoints are made now and then, so the kill may also come close to one and not
            // just between plain saves.
            if (n % 700 == 0) store.Checkpoint();
            // The exit codes 3, 4 and 5 tell apart a store that lost its file, a failed report,
            // and a loop that ran out. The parent treats each as a failure, because it expects a
            // child ended by a signal.
            if (!store.IsPersistent()) _exit(3);
            // Reported only once committed: the parent may count on it.
            if (write(pipeFds[1], &n, sizeof n) != sizeof n) _exit(4);
        }
        _exit(5);
    }
    // While the parent held the writing end open, reading from a dead child's pipe would block
    // instead of reporting the end.
    close(pipeFds[1]);
    long confirmed = 0;
    pollfd ready{pipeFds[0], POLLIN, 0};
    // Goes on until at least 5000 numbers are confirmed, or gives up after 20 seconds without a
    // new one so a stuck writer cannot hang the test.
    while (confirmed < 5000 && poll(&ready, 1, 20'000) == 1) {
        long n = 0;
        if (read(pipeFds[0], &n, sizeof n) != sizeof n) break;
        confirmed = n;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_GE(confirmed, 5000) << "the writer stopped early";
    ASSERT_TRUE(WIFSIGNALED(status));

    SettingsStore store(dir.string());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(log.Contains("damaged"));
    const long counter = WriterNumber(store.GetString("counter"));
    // The writer went on until the kill, so the file may be ahead of the last number read here,
    // but it must not be behind it.
    EXPECT_GE(counter, confirmed);
    for (int slot = 0; slot < 7; ++slot) {
        const long n = WriterNumber(store.GetString("slot" + std::to_string(slot)));
        // A damaged value has the number -1, whose remainder is -1 in C++ and so matches no slot.
        EXPECT_EQ(n % 7, slot);
        // Each slot is rewritten every seventh number. With 5000 confirmed, the seven slots hold
        // at least 4994 to 5000, so anything at 4993 or below is a lost commit.
        EXPECT_GT(n, confirmed - 7);
        // If the kill falls between the two writes of one number, the counter is ahead and the
        // slot still has its earlier value. A slot ahead of the counter would mean that commits
        // were kept out of order.
        EXPECT_LE(n, counter);
    }
}

}  // namespace

namespace {

// The value the database file itself holds, leaving the WAL aside: what a checkpoint copied.
std::string CheckpointedValue(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    // Told that the file cannot change, SQLite takes no locks and does not look at the log. That
    // is why this sees checkpointed rows alone, even while a store has the file open.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    std::string value;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // Closed even when opening failed, since SQLite usually hands out a connection in that case
    // too, to carry the error.
    sqlite3_close(db);
    return value;
}

}  // namespace

TEST_F(SettingsStoreTest, TheIdleCheckpointCopiesTheWalWhileSavesGoOn) {
    // The same promises are checked for both ways of running the checkpoint, each in a new folder.
    for (bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "on a worker" : "in the call");
        fs::remove_all(dir);
        fs::create_directories(dir);
        SettingsStore store(dir.string());
        store.SetCheckpointOnWorker(worker);
        store.SetString("save", "first");
        EXPECT_EQ(CheckpointedValue(File(), "save"), "") << "a save only appends to the WAL";
        store.OnIdle();
        // Saves made while the checkpoint runs are plain appends that never fail.
        for (int i = 0; i < 200; ++i) store.SetString("save", "next " + std::to_string(i));
        EXPECT_TRUE(store.LastWriteSucceeded());
        store.WaitForIdleCheckpoint();
        // In the call, the checkpoint is over before the loop starts, so "first" must already be
        // in the file. On a worker it may also catch one of the later saves or, as an empty text
        // here, none.
        std::string copied = CheckpointedValue(File(), "save");
        // On a worker the saves race it, and it may find nothing it can copy yet (seen in about
        // one run in three); what matters is that the next quiet moment copies everything.
        EXPECT_TRUE(copied == "first" || copied.starts_with("next ") || (worker && copied.empty())) << copied;
        // Read with the log included, so the last save must be visible however far the checkpoint
        // got.
        EXPECT_EQ(RowsOnDisk(File()).at("save"), "next 199");
        // The next quiet moment copies the rest.
        store.OnIdle();
        store.WaitForIdleCheckpoint();
        EXPECT_EQ(CheckpointedValue(File(), "save"), "next 199");
        EXPECT_FALSE(log.Contains("failed")) << "no save met the checkpoint as a failure";
    }
}

#include "engine/storage/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/NumberText.h"
#include "engine/platform/Host.h"
#include "engine/runtime/Log.h"
#include "engine/storage/PageSalvage.h"
#include "engine/storage/ReplaceFile.h"

namespace engine {

namespace {
SettingsStore* gCurrentStore = nullptr;
}

SettingsStore* SettingsStore::Current() { return gCurrentStore; }
void SettingsStore::SetCurrent(SettingsStore* store) { gCurrentStore = store; }

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.sqlite";
constexpr const char* kCreateSql = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kSelectAllSql = "SELECT key, value FROM prefs";
// The store's own format version (the header's user version). A file stamped with a higher
// one was written by a newer game: this one keeps it aside rather than re-stamp it.
constexpr uint32_t kFormatVersion = 1;
constexpr const char* kStampSql = "PRAGMA user_version = 1";  // kFormatVersion

using Rows = std::unordered_map<std::string, std::string>;

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Errors after which the connection itself is still sound: the write can simply be
// tried again later. Anything else (I/O errors, the file going read-only) reopens.
bool KeepsConnection(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
           primary == SQLITE_TOOBIG;
}

std::string Describe(sqlite3* db, int code) {
    // The connection's message is the more specific one when it is about this error.
    const char* text = db && sqlite3_extended_errcode(db) == code ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return fmt::format("{} (sqlite code {})", text ? text : "unknown error", code);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// First column of the first row, for pragmas that answer with one value.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        out = ColumnText(stmt, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

int ReadAll(sqlite3* db, Rows& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAllSql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) rows.insert_or_assign(ColumnText(stmt, 0), ColumnText(stmt, 1));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Steps a prepared statement that returns no rows and leaves it ready for reuse.
int Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        if (db) sqlite3_close(db);
        *this = Connection{};
    }
};

enum class OpenResult { Opened, Damaged, Failed };

struct OpenAttempt {
    OpenResult result = OpenResult::Failed;
    std::string error;
    Connection connection;
    Rows rows;
};

OpenAttempt Fail(OpenAttempt& attempt, OpenResult result, std::string error) {
    attempt.result = result;
    attempt.error = std::move(error);
    attempt.connection.Close();
    return std::move(attempt);
}

OpenAttempt FailCode(OpenAttempt& attempt, int code, const char* step) {
    std::string error = fmt::format("{}: {}", step, Describe(attempt.connection.db, code));
    return Fail(attempt, IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed, std::move(error));
}

// What makes an existing file one this program can never write, whatever the disk does:
// a folder in its place, or a header SQLite reads as a newer or unknown format (it then
// refuses the file, or opens it and refuses every write). Empty when none of these.
std::string Unusable(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return {};
    if (fs::is_directory(status)) return "a folder stands where the file should be";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 100> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return {};  // short files are SQLite's to judge
    if (std::memcmp(h.data(), "SQLite format 3", 16) != 0) return {};
    const auto be32 = [&](size_t at) {
        return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) | h[at + 3];
    };
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return fmt::format("its header names file format versions {} and {}, which this program cannot write", h[18], h[19]);
    if (be32(44) > 4) return fmt::format("its header names schema format {}, which this program cannot read", be32(44));
    if (be32(56) > 3) return fmt::format("its header names text encoding {}, which this program cannot read", be32(56));
    if (be32(60) > kFormatVersion)
        return fmt::format("its format version is {}, newer than this game's {}: a newer game wrote it", be32(60),
                           kFormatVersion);
    return {};
}

// Whether a store file's header carries a format version above this game's: a newer game's file.
bool StampedNewer(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 100> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return false;
    if (std::memcmp(h.data(), "SQLite format 3", 16) != 0) return false;
    const uint32_t version = (uint32_t{h[60]} << 24) | (uint32_t{h[61]} << 16) | (uint32_t{h[62]} << 8) | h[63];
    return version > kFormatVersion;
}

// Opens the file, checks it is sound and ours before changing anything in it,
// loads every row, then sets the journal up. A failed attempt keeps the rows it
// could read, so a file that opens but cannot be written still shows its values.
OpenAttempt OpenDatabase(const std::string& path, host::StoreJournal journal) {
    OpenAttempt a;
    Connection& c = a.connection;
    if (std::string why = Unusable(path); !why.empty()) return Fail(a, OpenResult::Damaged, why);
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return FailCode(a, rc, "open");
    sqlite3_extended_result_codes(c.db, 1);
    // SQLite quietly opens a write-protected file read-only; every write would fail.
    if (sqlite3_db_readonly(c.db, "main") == 1) return FailCode(a, SQLITE_READONLY, "open");

    // The file is a few pages, so it is checked whole at open, indexes against the table
    // included: damage found later would have the game read no record and overwrite it.
    std::string answer;
    if ((rc = QueryText(c.db, "PRAGMA integrity_check(1)", answer)) != SQLITE_OK) {
        // A file SQLite cannot even check (an unknown schema format) is as good as damaged.
        if ((rc & 0xff) == SQLITE_ERROR) return Fail(a, OpenResult::Damaged, "integrity check: " + Describe(c.db, rc));
        return FailCode(a, rc, "integrity check");
    }
    if (answer != "ok") return Fail(a, OpenResult::Damaged, fmt::format("integrity check: {}", answer));

    if ((rc = QueryText(c.db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                        answer)) != SQLITE_OK)
        return FailCode(a, rc, "schema");
    if (answer != "0") {
        // A prefs table of another shape means a foreign file: the statements fail to compile.
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(c.db, kUpsertSql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc == SQLITE_OK) rc = ReadAll(c.db, a.rows);
        if (rc != SQLITE_OK) {
            const bool foreign = (rc & 0xff) == SQLITE_ERROR || IsDamage(rc);
            return Fail(a, foreign ? OpenResult::Damaged : OpenResult::Failed,
                        fmt::format("prefs table: {}", Describe(c.db, rc)));
        }
    }

    // Leaving WAL first copies what the WAL holds into the file, then removes it.
    const bool wal = journal == host::StoreJournal::Wal;
    if ((rc = QueryText(c.db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=MEMORY", answer)) != SQLITE_OK)
        return FailCode(a, rc, "journal mode");
    if (answer != (wal ? "wal" : "memory"))
        return Fail(a, OpenResult::Failed,
                    fmt::format("journal mode: the file stays in '{}' mode, not {}", answer, wal ? "WAL" : "memory"));
    if ((rc = sqlite3_exec(c.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return FailCode(a, rc, "synchronous");
    // Checkpoints run only when the app is idle, never inside a write.
    sqlite3_wal_autocheckpoint(c.db, 0);

    if ((rc = sqlite3_exec(c.db, kCreateSql, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return FailCode(a, rc, "create table");
    const auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    };
    if ((rc = prepare(kUpsertSql, &c.upsert)) != SQLITE_OK || (rc = prepare(kDeleteSql, &c.remove)) != SQLITE_OK ||
        (rc = prepare(kDeleteAllSql, &c.removeAll)) != SQLITE_OK)
        return FailCode(a, rc, "prepare");
    // Reading can work where writing cannot (a WAL index SQLite could only open read-only).
    if ((rc = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return FailCode(a, rc, "write access");
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    a.result = OpenResult::Opened;
    return a;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads what can still be read from a damaged file kept aside: a plain scan of the table (no
// index is trusted), on a copy whose header is mended where SQLite would refuse it, so the file
// kept aside stays byte for byte as it was found; then every whole row left on the pages that
// scan could not reach.
Rows RecoverRows(const std::string& aside) {
    Rows rows;
    std::error_code ec;
    if (!fs::is_regular_file(aside, ec)) return rows;
    const std::string copy = aside + ".reading";
    const bool hasWal = fs::exists(aside + "-wal", ec);
    fs::copy_file(aside, copy, fs::copy_options::overwrite_existing, ec);
    if (!ec && hasWal) fs::copy_file(aside + "-wal", copy + "-wal", fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        std::fstream f(copy, std::ios::binary | std::ios::in | std::ios::out);
        std::array<unsigned char, 100> h{};
        char* raw = reinterpret_cast<char*>(h.data());
        if (f.read(raw, h.size()) && std::memcmp(h.data(), "SQLite format 3", 16) == 0) {
            h[18] = h[19] = hasWal ? 2 : 1;
            if (h[44] != 0 || h[45] != 0 || h[46] != 0 || h[47] > 4) h[44] = h[45] = h[46] = 0, h[47] = 4;
            if (h[56] != 0 || h[57] != 0 || h[58] != 0 || h[59] > 3) h[56] = h[57] = h[58] = 0, h[59] = 1;
            f.seekp(0);
            f.write(raw, h.size());
        }
        f.close();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs NOT INDEXED", -1, &stmt, nullptr) == SQLITE_OK) {
                // Rows up to the first unreadable page are kept.
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    if (sqlite3_column_type(stmt, 0) != SQLITE_NULL) rows.insert_or_assign(ColumnText(stmt, 0), ColumnText(stmt, 1));
            }
            sqlite3_finalize(stmt);
        }
        if (db) sqlite3_close(db);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy + suffix, ec);
    const std::string wal = hasWal ? ReadWhole(aside + "-wal") : std::string();
    for (auto& [key, value] : PageSalvage::Scan(ReadWhole(aside), wal)) rows.try_emplace(key, std::move(value));
    return rows;
}

// fsync of a file or a folder (for the names in it); false when the disk says it failed.
bool Sync(const std::string& path, bool folder = false) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// A byte-for-byte copy that is on the disk once this returns true; never a half copy under `to`.
bool CopyDurably(const std::string& from, const std::string& to, std::string& error) {
    const std::string part = to + ".part";
    std::error_code ec;
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
    if (!ec && !Sync(part)) ec = std::make_error_code(std::errc::io_error);
    if (!ec) fs::rename(part, to, ec);
    if (ec) {
        error = fmt::format("copying {} to {}: {}", from, to, ec.message());
        fs::remove(part, ec);
        return false;
    }
    return true;
}

// A complete store holding exactly these rows, synced to the disk, in rollback mode (the
// normal open turns it to WAL), so nothing but the one file needs to be moved into place.
std::string BuildStore(const std::string& path, const Rows& rows) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    const auto exec = [&](const char* sql) { return rc == SQLITE_OK ? rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) : rc; };
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("BEGIN");
    exec(kCreateSql);
    exec(kStampSql);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, kUpsertSql, -1, &insert, nullptr);
    for (auto it = rows.begin(); rc == SQLITE_OK && it != rows.end(); ++it) {
        rc = BindText(insert, 1, it->first);
        if (rc == SQLITE_OK) rc = BindText(insert, 2, it->second);
        if (rc == SQLITE_OK) rc = Run(insert);
    }
    sqlite3_finalize(insert);
    exec("COMMIT");
    std::string error = rc == SQLITE_OK ? std::string() : Describe(db, rc);
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "closing it failed";
    return error;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                       utc.tm_min, utc.tm_sec);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

// For a file: URI; only the characters URI parsing treats specially are escaped.
std::string UriPath(const std::string& path) {
    std::string out;
    for (const char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#')
            out += fmt::format("%{:02X}", static_cast<unsigned char>(ch));
        else
            out += ch;
    }
    return out;
}

}  // namespace

SettingsStore::SettingsStore(std::string dataDir, host::StoreJournal journal)
    : dataDir_(std::move(dataDir)), journal_(journal) {
    if (dataDir_.empty()) return;
    filePath_ = (fs::path(dataDir_) / kFileName).string();
    if (!TryOpen()) LoadReadOnlyCopy();
    mark_ = ParseDecimal(ReadWhole(filePath_ + ".mark"));
}

void SettingsStore::SetMark(std::optional<double> mark) {
    if (IsInMemoryOnly() || mark == mark_) return;
    mark_ = mark;
    std::error_code ec;
    if (!mark) {
        fs::remove(filePath_ + ".mark", ec);
        return;
    }
    // A mark that cannot be written only means a rollback goes unnoticed; a half-written one
    // does not parse.
    if (std::string error = WriteFile(filePath_ + ".mark", fmt::format("{}", *mark)); !error.empty())
        fs::remove(filePath_ + ".mark", ec);
}

SettingsStore::~SettingsStore() {
    if (IsInMemoryOnly()) return;
    if (!db_ && HasPending()) TryOpen();  // one last chance before the changes go
    if (db_) {
        if (HasPending()) FlushPending();
        RunCheckpoint(CheckpointMode::Truncate);
    }
    if (HasPending())
        Log::Error("settings store: {} changes could not be written to {} and are lost on closing", PendingChanges(),
                   filePath_);
    CloseConnection();
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // The game rewrites whole texts often; an unchanged one needs no disk write.
        if (it->second == value && db_ && !HasPending()) return;
        it->second = value;
    } else {
        it = values_.emplace(key, value).first;
    }
    Persist(key, &it->second);
}

void SettingsStore::DeleteKey(const std::string& key) {
    const bool had = values_.erase(key) > 0;
    // With the file open and in step, a key missing from memory is missing there too.
    if (!had && db_ && !HasPending()) return;
    Persist(key, nullptr);
}

void SettingsStore::DeleteAll() {
    const bool wasEmpty = values_.empty();
    values_.clear();
    dirty_.clear();
    if (IsInMemoryOnly() || (wasEmpty && db_ && !HasPending())) return;
    if (db_ && !HasPending()) {
        const int rc = Run(removeAll_);
        if (rc == SQLITE_OK) {
            lastWriteSucceeded_ = true;
            ++writesSinceCheckpoint_;
            host::PersistStorage();
            return;
        }
        clearAllPending_ = true;
        HandleWriteFailure(rc);
        return;
    }
    clearAllPending_ = true;
    lastWriteSucceeded_ = false;
    if (db_ && RetryDue()) FlushPending();
}

void SettingsStore::Persist(const std::string& key, const std::string* value) {
    if (IsInMemoryOnly()) return;
    if (db_ && !HasPending()) {
        const int rc = value ? StepUpsert(key, *value) : StepDelete(key);
        if (rc == SQLITE_OK) {
            lastWriteSucceeded_ = true;
            ++writesSinceCheckpoint_;
            host::PersistStorage();
            return;
        }
        dirty_.insert(key);
        HandleWriteFailure(rc);
        return;
    }
    // The file is unavailable or behind: queue the change, and once the back-off
    // has passed try writing everything queued in one transaction.
    dirty_.insert(key);
    lastWriteSucceeded_ = false;
    if (db_ && RetryDue()) FlushPending();
}

int SettingsStore::StepUpsert(const std::string& key, const std::string& value) {
    int rc = BindText(upsert_, 1, key);
    if (rc == SQLITE_OK) rc = BindText(upsert_, 2, value);
    if (rc != SQLITE_OK) {
        sqlite3_clear_bindings(upsert_);
        return rc;
    }
    return Run(upsert_);
}

int SettingsStore::StepDelete(const std::string& key) {
    const int rc = BindText(remove_, 1, key);
    if (rc != SQLITE_OK) {
        sqlite3_clear_bindings(remove_);
        return rc;
    }
    return Run(remove_);
}

bool SettingsStore::FlushPending() {
    if (!db_) return false;
    if (!HasPending()) return true;
    lastAttempt_ = std::chrono::steady_clock::now();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && clearAllPending_) rc = Run(removeAll_);
    for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
        const auto value = values_.find(*it);
        rc = value != values_.end() ? StepUpsert(*it, value->second) : StepDelete(*it);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        HandleWriteFailure(rc);
        return false;
    }
    const size_t written = PendingChanges();
    dirty_.clear();
    clearAllPending_ = false;
    lastWriteSucceeded_ = true;
    ++writesSinceCheckpoint_;
    if (failing_) Log::Info("settings store: wrote {} pending changes to {}", written, filePath_);
    NoteRecovered();
    host::PersistStorage();
    return true;
}

void SettingsStore::HandleWriteFailure(int code) {
    lastWriteSucceeded_ = false;
    lastAttempt_ = std::chrono::steady_clock::now();
    NoteFailure(fmt::format("settings store: writing {} failed: {}; keeping changes in memory and retrying later",
                            filePath_, Describe(db_, code)));
    if (!KeepsConnection(code)) CloseConnection();
}

void SettingsStore::NoteFailure(const std::string& message) {
    // One line per outage, however many writes it swallows.
    if (failing_) return;
    failing_ = true;
    Log::Error("{}", message);
}

void SettingsStore::NoteRecovered() {
    if (!failing_) return;
    failing_ = false;
    Log::Info("settings store: {} is working again", filePath_);
}

bool SettingsStore::RetryDue() const { return std::chrono::steady_clock::now() - lastAttempt_ >= retryDelay_; }

bool SettingsStore::TryOpen() {
    lastAttempt_ = std::chrono::steady_clock::now();
    std::error_code dirError;
    fs::create_directories(dataDir_, dirError);

    FinishInterruptedRecovery();
    OpenAttempt attempt = OpenDatabase(filePath_, journal_);
    if (attempt.result == OpenResult::Damaged) {
        if (!RecoverDamaged(attempt.error)) {
            NoteFailure(fmt::format("settings store: {} is damaged ({}) and cannot be recovered in its place; running on memory",
                                    filePath_, attempt.error));
            return false;
        }
        attempt = OpenDatabase(filePath_, journal_);
    }
    if (attempt.result != OpenResult::Opened) {
        std::string why = attempt.error;
        if (dirError) why += fmt::format("; creating {}: {}", dataDir_, dirError.message());
        NoteFailure(fmt::format("settings store: cannot open {}: {}; running on memory and retrying later", filePath_,
                                why));
        if (HasPending()) lastWriteSucceeded_ = false;
        if (values_.empty() && !HasPending() && !attempt.rows.empty()) {
            values_ = std::move(attempt.rows);
            Log::Info("settings store: read {} keys from {} without write access", values_.size(), filePath_);
        }
        return false;
    }

    db_ = attempt.connection.db;
    upsert_ = attempt.connection.upsert;
    remove_ = attempt.connection.remove;
    removeAll_ = attempt.connection.removeAll;

    // The file is the truth except for the changes made while it was unavailable.
    Rows merged = clearAllPending_ ? Rows{} : std::move(attempt.rows);
    for (const std::string& key : dirty_) {
        const auto it = values_.find(key);
        if (it != values_.end())
            merged.insert_or_assign(key, it->second);
        else
            merged.erase(key);
    }
    values_ = std::move(merged);
    writesSinceCheckpoint_ = 0;
    if (!failing_) Log::Info("settings store: opened {} ({} keys)", filePath_, values_.size());

    if (HasPending()) return FlushPending() || db_ != nullptr;
    NoteRecovered();
    RestartWal();  // the first save after start would otherwise write and sync a new WAL header
    return true;
}

// Recovery never leaves the player's file half done: the damaged file is copied aside, the
// recovered store is built whole beside it under a name of its own, and only then does one
// rename put it in place. Killed at any moment, the next start finds either the damaged file
// (and recovers it again) or the finished recovered store (and puts it in place).
std::string SettingsStore::RecoveringPath() const { return filePath_ + ".recovering"; }
std::string SettingsStore::RecoveredPath() const { return filePath_ + ".recovered"; }
std::string SettingsStore::RecoveredFromPath() const { return filePath_ + ".recovered-from"; }

bool SettingsStore::RecoverDamaged(const std::string& reason) {
    std::string aside = fmt::format("{}.damaged-{}", filePath_, Timestamp());
    for (int n = 2; Exists(aside) || Exists(aside + "-wal"); ++n)
        aside = fmt::format("{}.damaged-{}-{}", filePath_, Timestamp(), n);
    std::error_code ec;
    for (const char* suffix : {"", "-journal"}) fs::remove(RecoveringPath() + suffix, ec);

    // A file is copied aside byte for byte, its WAL with it; anything else (a folder) can only
    // be moved, which waits until the recovered store is ready to take its place.
    const bool regular = fs::is_regular_file(fs::symlink_status(filePath_, ec));
    Rows found;
    if (regular) {
        std::string error;
        if (!CopyDurably(filePath_, aside, error) ||
            (Exists(filePath_ + "-wal") && !CopyDurably(filePath_ + "-wal", aside + "-wal", error))) {
            Log::Error("settings store: cannot keep the damaged {} aside: {}", filePath_, error);
            return false;
        }
        found = RecoverRows(aside);
        Log::Info("settings store: recovered {} keys from the damaged file", found.size());
    }
    // Memory is newer than any file; only a store that has nothing yet takes what the
    // damaged file still holds.
    const bool takeFound = values_.empty() && !HasPending();
    if (std::string error = BuildStore(RecoveringPath(), takeFound ? found : values_); !error.empty()) {
        Log::Error("settings store: cannot build the recovered store {}: {}", RecoveringPath(), error);
        fs::remove(RecoveringPath(), ec);
        return false;
    }
    if (!ReplaceFile(RecoveredFromPath(), aside).empty()) fs::remove(RecoveredFromPath(), ec);
    fs::rename(RecoveringPath(), RecoveredPath(), ec);
    if (!ec && !regular) fs::rename(filePath_, aside, ec);
    if (ec) {
        Log::Error("settings store: cannot put the recovered store in place of {}: {}", filePath_, ec.message());
        for (const std::string& path : {RecoveringPath(), RecoveredPath(), RecoveredFromPath()}) fs::remove(path, ec);
        return false;
    }
    Sync(dataDir_, true);
    const bool newer = regular && StampedNewer(aside);
    if (newer)
        Log::Error("settings store: {} was written by a newer version of the game ({}); kept it untouched as {} and "
                   "going on with a store of this version holding every row it has", filePath_, reason, aside);
    else
        Log::Error("settings store: {} is damaged ({}); kept it as {} and starting a fresh store with what it still holds",
                   filePath_, reason, aside);
    if (!PutRecoveredInPlace()) return false;
    damagedKeptAs_ = aside;
    keptAsideWasNewer_ = newer;
    recoveredKeys_ = found.size();
    if (takeFound) values_ = std::move(found);
    // The recovered file holds everything memory has: nothing is pending any more.
    dirty_.clear();
    clearAllPending_ = false;
    lastWriteSucceeded_ = true;
    return true;
}

bool SettingsStore::PutRecoveredInPlace() {
    // The damaged file's WAL and index were copied aside; left here they would be replayed
    // into the recovered store.
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::remove(filePath_ + suffix, ec);
        if (ec) {
            Log::Error("settings store: cannot remove {}{}: {}", filePath_, suffix, ec.message());
            return false;
        }
    }
    fs::rename(RecoveredPath(), filePath_, ec);
    if (ec) {
        Log::Error("settings store: cannot put {} in place: {}", RecoveredPath(), ec.message());
        return false;
    }
    Sync(dataDir_, true);
    fs::remove(RecoveredFromPath(), ec);
    return true;
}

void SettingsStore::FinishInterruptedRecovery() {
    std::error_code ec;
    for (const char* suffix : {"", "-journal"}) fs::remove(RecoveringPath() + suffix, ec);
    // Half-made copies of a damaged file (the whole copies stay).
    const std::string prefix = fs::path(filePath_).filename().string() + ".damaged-";
    std::vector<fs::path> halfMade;
    for (fs::directory_iterator it(dataDir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && (name.ends_with(".part") || name.find(".reading") != std::string::npos))
            halfMade.push_back(it->path());
    }
    for (const fs::path& path : halfMade) fs::remove(path, ec);
    if (!Exists(RecoveredPath())) return;
    // Only a file (or nothing) may be replaced; anything else was never moved aside.
    if (Exists(filePath_) && !fs::is_regular_file(fs::symlink_status(filePath_, ec))) {
        for (const std::string& path : {RecoveredPath(), RecoveredFromPath()}) fs::remove(path, ec);
        return;
    }
    std::string keptAs = ReadWhole(RecoveredFromPath());
    if (!PutRecoveredInPlace()) return;
    damagedKeptAs_ = keptAs.empty() ? filePath_ + ".damaged-*" : keptAs;
    keptAsideWasNewer_ = !keptAs.empty() && StampedNewer(keptAs);
    Log::Error("settings store: {} was found damaged by an earlier start, kept as {}; the store recovered then is now in place",
               filePath_, damagedKeptAs_);
}

void SettingsStore::LoadReadOnlyCopy() {
    // The file may still be readable when it cannot be opened for writing (a
    // read-only folder): let the game see its values while it runs on memory.
    if (!Exists(filePath_) || !values_.empty() || HasPending()) return;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + UriPath(filePath_) + "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Rows rows;
    if (rc == SQLITE_OK) rc = ReadAll(db, rows);
    if (db) sqlite3_close(db);
    if (rc != SQLITE_OK) return;
    values_ = std::move(rows);
    Log::Info("settings store: read {} keys from {} without write access", values_.size(), filePath_);
}

void SettingsStore::CloseConnection() {
    WaitForIdleCheckpoint();
    if (checkpointDb_) sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    Connection c{db_, upsert_, remove_, removeAll_};
    c.Close();
    db_ = nullptr;
    upsert_ = remove_ = removeAll_ = nullptr;
}

void SettingsStore::Checkpoint(CheckpointMode mode) {
    if (IsInMemoryOnly()) return;
    if (!db_) {
        if (!TryOpen()) return;
    } else if (HasPending()) {
        FlushPending();
    }
    // With writes failing a checkpoint would only fail too.
    if (db_ && !HasPending() && RunCheckpoint(mode)) RestartWal();
    host::PersistStorage();
}

void SettingsStore::OnIdle() {
    if (IsInMemoryOnly()) return;
    if (!db_ || HasPending()) {
        if (!RetryDue()) return;
        if (!db_ ? !TryOpen() : !FlushPending()) return;
    }
    if (!db_ || writesSinceCheckpoint_ == 0) return;
    if (checkpointOnWorker_ && sqlite3_threadsafe() != 0) StartIdleCheckpoint();
    else if (RunCheckpoint(CheckpointMode::Passive)) RestartWal();
}

void SettingsStore::StartIdleCheckpoint() {
    if (idleCheckpoint_.valid()) {
        if (idleCheckpoint_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        WaitForIdleCheckpoint();
        if (writesSinceCheckpoint_ == 0) return;
    }
    idleCheckpointWrites_ = writesSinceCheckpoint_;
    writesSinceCheckpoint_ = 0;
    // A save that meets the worker's short write waits for it rather than failing.
    sqlite3_busy_timeout(db_, 250);
    try {
        idleCheckpoint_ = std::async(std::launch::async, [this] { return CheckpointOnWorker(); });
    } catch (const std::system_error&) {
        // No thread to be had: this moment waits for the checkpoint instead.
        writesSinceCheckpoint_ = idleCheckpointWrites_;
        idleCheckpointWrites_ = 0;
        if (RunCheckpoint(CheckpointMode::Passive)) RestartWal();
    }
}

bool SettingsStore::CheckpointOnWorker() {
    if (!checkpointDb_) {
        if (sqlite3_open_v2(filePath_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(checkpointDb_);
            checkpointDb_ = nullptr;
            return false;
        }
        sqlite3_busy_timeout(checkpointDb_, 1000);
        sqlite3_wal_autocheckpoint(checkpointDb_, 0);
        sqlite3_exec(checkpointDb_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The write that starts the WAL over (and syncs its header) is made here too, so the
    // next save is a plain append.
    sqlite3_exec(checkpointDb_, kStampSql, nullptr, nullptr, nullptr);
    return true;
}

void SettingsStore::WaitForIdleCheckpoint() {
    if (!idleCheckpoint_.valid()) return;
    if (!idleCheckpoint_.get()) {
        // Committed values are safe in the WAL; the checkpoint is tried again next time.
        writesSinceCheckpoint_ += idleCheckpointWrites_;
        if (!checkpointFailureLogged_) Log::Warning("settings store: checkpoint of {} failed", filePath_);
        checkpointFailureLogged_ = true;
    }
    idleCheckpointWrites_ = 0;
}

bool SettingsStore::IsPersistent() const { return db_ != nullptr && !HasPending(); }

void SettingsStore::RestartWal() {
    // After a full checkpoint SQLite starts the WAL over on the next commit, and
    // that commit also syncs the new WAL header to disk: a stall in the middle of
    // a save. A small write here, at a moment allowed to wait, takes that cost, so
    // the next save is a plain append again. It stamps the store's format version.
    sqlite3_exec(db_, kStampSql, nullptr, nullptr, nullptr);
}

bool SettingsStore::RunCheckpoint(CheckpointMode mode) {
    WaitForIdleCheckpoint();
    const int kind = mode == CheckpointMode::Truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, kind, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        writesSinceCheckpoint_ = 0;
        checkpointFailureLogged_ = false;
        return true;
    }
    // Committed values are safe in the WAL; the checkpoint is tried again next time.
    if (!checkpointFailureLogged_)
        Log::Warning("settings store: checkpoint of {} failed: {}", filePath_, Describe(db_, rc));
    checkpointFailureLogged_ = true;
    return false;
}

}  // namespace engine

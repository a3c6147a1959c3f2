#pragma once
// The persistent key-value settings store: <dataDir>/settings.sqlite.
//
// Every key lives in a memory mirror loaded at open, so reads never touch the disk
// and the game keeps running whatever the disk does. Each change is one committed
// transaction, a single WAL append; checkpoints only run when the app says it is
// idle, going to the background or quitting, never inside a write. In a browser page
// the journal stays in memory instead (host::SettingsJournal) and checkpoints do nothing.
//
// When the disk misbehaves the store keeps the changes in memory, logs once, and
// writes them when the disk works again. A damaged file (or one this program can
// never write: a newer format, a folder in its place) is kept aside, never deleted,
// and a store holding every row it still has is put in its place in one rename. Not thread-safe: the game
// uses it from the main thread (only the idle checkpoint runs on a worker, through a
// connection of its own).
#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Host.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    enum class CheckpointMode { Passive, Truncate };

    // Opens (creating the folder and file if needed) <dataDir>/settings.sqlite.
    // An empty dataDir makes a store that lives in memory only. The journal is the host's
    // (host::SettingsJournal); opening a file in the other mode converts it, keeping every
    // committed row.
    explicit SettingsStore(std::string dataDir, host::StoreJournal journal = host::SettingsJournal());
    static SettingsStore InMemory() { return SettingsStore(std::string()); }
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store the game uses (set by the program, or by a test).
    static SettingsStore* Current();
    static void SetCurrent(SettingsStore* store);

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Reopens the file if it was unavailable, writes pending changes, then copies the
    // WAL into the database. Truncate also shrinks the WAL file (on quit). This waits
    // for the disk (fsync, a few ms): call it on going to the background, on quit,
    // or when a frame can afford it, never in the middle of gameplay.
    void Checkpoint(CheckpointMode mode = CheckpointMode::Passive);
    // For idle moments: nothing at all unless something was written since the last
    // checkpoint (then it checkpoints) or the disk failed and the back-off has passed
    // (then it retries). Reopening a file that could not be opened only happens here
    // and in Checkpoint, so a save never waits for it.
    void OnIdle();
    // Whether OnIdle's checkpoint runs on a worker thread (its own connection), so no frame
    // waits for the disk; off, it runs in the call (for side-by-side measurements).
    void SetCheckpointOnWorker(bool on) { checkpointOnWorker_ = on; }
    // Waits for a checkpoint started by OnIdle to end.
    void WaitForIdleCheckpoint();

    // True when the file is open and holds every change made so far.
    bool IsPersistent() const;
    // False when the last change could not be written (it is kept in memory).
    bool LastWriteSucceeded() const { return lastWriteSucceeded_; }
    // Changes kept in memory that the file does not have yet.
    std::size_t PendingChanges() const { return dirty_.size() + (clearAllPending_ ? 1 : 0); }
    bool IsInMemoryOnly() const { return filePath_.empty(); }
    // Empty for an in-memory store.
    const std::string& FilePath() const { return filePath_; }
    // Where a damaged file found by this store was moved (empty when none was), and how
    // many keys could be read back from it into this store.
    const std::string& DamagedFileKeptAs() const { return damagedKeptAs_; }
    // Whether the file kept aside was not damaged but written by a newer version of the game
    // (a format version above this one's): its rows are all here, the file itself untouched.
    bool KeptAsideWasNewer() const { return keptAsideWasNewer_; }
    std::size_t RecoveredKeys() const { return recoveredKeys_; }
    // A number kept beside the file rather than in it (<file>.mark, written without a sync, so
    // it costs a save next to nothing): what the last successful write held, so the next start
    // can tell the file this machine last wrote from one rolled back by a lost or stale WAL.
    // Mark() is what was there at open, or the last SetMark; none for an in-memory store.
    void SetMark(std::optional<double> mark);
    std::optional<double> Mark() const { return mark_; }
    // How long after a failure the store waits before trying the disk again
    // from SetString or OnIdle (Checkpoint always tries at once).
    void SetRetryDelay(std::chrono::milliseconds delay) { retryDelay_ = delay; }

private:
    bool HasPending() const { return !dirty_.empty() || clearAllPending_; }
    bool TryOpen();
    bool RecoverDamaged(const std::string& reason);
    bool PutRecoveredInPlace();
    void FinishInterruptedRecovery();
    std::string RecoveringPath() const;
    std::string RecoveredPath() const;
    std::string RecoveredFromPath() const;
    void LoadReadOnlyCopy();
    void CloseConnection();

    // Writes one change, or queues it when the file is unavailable or behind.
    void Persist(const std::string& key, const std::string* value);
    int StepUpsert(const std::string& key, const std::string& value);
    int StepDelete(const std::string& key);
    bool FlushPending();
    void HandleWriteFailure(int code);
    void NoteFailure(const std::string& message);
    void NoteRecovered();
    bool RetryDue() const;
    bool RunCheckpoint(CheckpointMode mode);
    void RestartWal();
    void StartIdleCheckpoint();
    bool CheckpointOnWorker();

    std::string dataDir_;
    host::StoreJournal journal_;
    std::string filePath_;
    std::string damagedKeptAs_;
    bool keptAsideWasNewer_ = false;
    std::optional<double> mark_;
    std::size_t recoveredKeys_ = 0;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;

    std::unordered_map<std::string, std::string> values_;
    // Keys whose memory value (or absence) the file does not have yet.
    std::unordered_set<std::string> dirty_;
    // A DeleteAll the file has not seen yet; applied before the dirty keys.
    bool clearAllPending_ = false;

    bool lastWriteSucceeded_ = true;
    bool failing_ = false;  // an outage is in progress and has been logged
    bool checkpointFailureLogged_ = false;
    std::size_t writesSinceCheckpoint_ = 0;
    std::chrono::milliseconds retryDelay_{5000};
    std::chrono::steady_clock::time_point lastAttempt_{};

    // The idle checkpoint on a worker: its own connection, used only there or after joining.
    bool checkpointOnWorker_ = true;
    std::future<bool> idleCheckpoint_;
    std::size_t idleCheckpointWrites_ = 0;
    sqlite3* checkpointDb_ = nullptr;
};

}  // namespace engine

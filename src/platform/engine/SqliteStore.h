#pragma once

#include "platform/engine/KeyValueStore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The durable device store: one SQLite file (`prefs.sqlite` in the data directory) with a
/// table of key, type and value. Every Set and Delete is one statement, so a crash leaves
/// either the old value or the new one, never half of it.
///
/// The file runs in WAL mode with synchronous=NORMAL: a write costs no fsync and survives
/// the death of the process as soon as the call returns; only a crash of the whole machine
/// can roll back the writes made since the last Save(). Save() syncs the WAL, one fsync
/// when something was written since the last one and none otherwise. Checkpoints into the
/// database file are SQLite's automatic passive ones, every few pages so that the log stays
/// small on a nearly full disk, and one at close once the log is that long or while the
/// file's header lacks the store's mark; otherwise the log and its index stay beside the
/// file for the next launch, synced.
///
/// A failed write (disk full, file locked for too long) keeps the old value, is logged and
/// is kept in lastError() for callers that must report it, until that key is written or
/// deleted again; a failed Save() until a Save() succeeds, a failed read until anything does.
/// Main thread only.
struct KeptConnection;

class SqliteStore : public KeyValueStore
{
public:
    static constexpr const char* kFileName = "prefs.sqlite";
    /// Marks a file as a device store in its header ("FDst"), so that a launch knows its own
    /// file without a second connection to check it first. A store made before the mark
    /// gets it with its first write; a file with another non-zero mark is someone else's.
    static constexpr std::int32_t kApplicationId = 0x46447374;

    /// Opens the store in `file`, creating the file when it does not exist. A file that
    /// cannot be opened, is not a database or holds another schema is left as it is, with
    /// its "-wal" and "-shm" files:
    /// the result is null and `error` says why, naming the file.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string& error);

    /// While on, a closed store keeps its connection for the process, and the next Open of the
    /// same file takes it back instead of checking and preparing the file again: a process that
    /// launches the game many times on one device (a lab worker) opens its store once. Only the
    /// last store closed is kept, and only for a file that is still the same one, untouched
    /// since (same inode, size and modification time). Off by default, so that a closed store
    /// lets go of its file at once; turning it off closes the one kept.
    static void KeepClosedConnection(bool on);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::optional<Type> TypeOf(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Save() override;
    std::vector<Entry> Entries() const override;
    /// One write transaction; when it cannot start (another process holds the write lock
    /// past the busy timeout), none of the batch's writes is made and each is reported as
    /// lost with that reason, so that a batch never lands in part.
    void BeginBatch() override;
    void EndBatch() override;
    /// How long a statement waits for another process's lock before it fails (2 s unless set).
    void SetBusyTimeout(int milliseconds);

    const std::filesystem::path& file() const { return file_; }
    /// The reason of the latest failure that still stands; empty once nothing is lost.
    const std::string& lastError() const { return lastError_; }
    void ClearError()
    {
        failures_.clear();
        lastError_.clear();
    }

private:
    struct Connection;
    friend struct KeptConnection;
    /// What a failure is about, and so which later success clears it.
    enum class Scope { Read, Write, Sync };
    struct Failure
    {
        Scope scope;
        std::optional<std::string> key; // the key written or read; none for DeleteAll, Save, Entries
        std::string message;
    };

    SqliteStore(std::filesystem::path file, std::unique_ptr<Connection> connection);
    /// `reason` defaults to the connection's last error message.
    void Fail(Scope scope, std::optional<std::string_view> key, std::string what,
              const char* reason = nullptr) const;
    /// Clears the failures that a success in `scope` supersedes; a write with no key is
    /// DeleteAll, which supersedes every failed write.
    void Succeed(Scope scope, std::optional<std::string_view> key = std::nullopt) const;
    /// Records the outcome of the write statement that returned `rc`.
    void Wrote(int rc, std::string_view key, std::string_view verb);
    /// Notes a committed write: the log needs a sync, and an unmarked store gets its mark.
    void Stored();

    std::filesystem::path file_;
    std::unique_ptr<Connection> db_;
    // The open batch: its depth, and the writes it holds until its commit (key, what).
    struct Pending
    {
        std::optional<std::string> key;
        std::string what;
        bool failed = false; // a write of the batch that failed on its own: its report stands
    };
    int batchDepth_ = 0;
    bool batchOpen_ = false;
    // Why the open batch could not begin; its writes are refused until it ends.
    std::optional<std::string> batchRefused_;
    /// True (and the write reported as lost) while the batch that could not begin is open.
    bool RefusedInBatch(std::optional<std::string_view> key, std::string what);
    std::vector<Pending> batched_;
    /// Reports every write the batch held as lost, with SQLite's reason.
    void LoseBatch(const std::string& reason);
    /// Ends the batch when SQLite rolled its transaction back meanwhile (an error in a read
    /// or a write): what it held is lost, and what follows commits one write at a time.
    void CheckBatchAlive();
    /// Records the outcome of a write statement made in an open batch.
    void WroteInBatch(int rc, std::optional<std::string_view> key, std::string what);
    mutable std::vector<Failure> failures_;
    mutable std::string lastError_;
};

} // namespace Engine

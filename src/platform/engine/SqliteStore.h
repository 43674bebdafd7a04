#pragma once

#include "platform/engine/KeyValueStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

/// The durable device store: one SQLite file (`prefs.sqlite` in the data directory) with a
/// table of key, type and value. Every Set and Delete is one statement, so a crash leaves
/// either the old value or the new one, never half of it.
///
/// The file runs in WAL mode with synchronous=NORMAL: a write costs no fsync and survives
/// the death of the process as soon as the call returns; only a crash of the whole machine
/// can roll back the writes made since the last Save(). Save() checkpoints the WAL, which
/// syncs it and the database file to disk.
///
/// A failed write (disk full, file locked for too long) keeps the old value, is logged and
/// is kept in lastError() for callers that must report it. Main thread only.
class SqliteStore : public KeyValueStore
{
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    /// Opens the store in `file`, creating the file when it does not exist. A file that
    /// cannot be opened, is not a database or holds another schema is left as it is:
    /// the result is null and `error` says why, naming the file.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string& error);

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

    const std::filesystem::path& file() const { return file_; }
    /// The last failed operation's reason; empty while everything succeeded.
    const std::string& lastError() const { return lastError_; }
    void ClearError() { lastError_.clear(); }

private:
    struct Connection;
    SqliteStore(std::filesystem::path file, std::unique_ptr<Connection> connection);
    void Fail(std::string what) const;

    std::filesystem::path file_;
    std::unique_ptr<Connection> db_;
    mutable std::string lastError_;
};

} // namespace Engine

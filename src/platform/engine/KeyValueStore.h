#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The device key-value store: typed int, float and string values under string keys, as
/// a mobile key-value store keeps them. Reading a key with another type's getter yields
/// the default. Main thread only.
class KeyValueStore
{
public:
    enum class Type { Int, Float, String };
    struct Entry
    {
        std::string key;
        Type type;
        std::string value; // as text, for listings
    };

    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<Type> TypeOf(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    /// Makes every write so far durable (a no-op for stores that write through).
    virtual void Save() = 0;
    /// Every entry, sorted by key.
    virtual std::vector<Entry> Entries() const = 0;

    /// Writes made between BeginBatch() and the matching EndBatch() are committed together
    /// when the outermost batch ends, all of them or none (each one lost is then reported
    /// as a failed write); batches nest. For stores that commit each write on its own, a
    /// batch costs one commit instead of one each. No-ops where writes are not committed.
    /// A Save() inside a batch makes durable only what was committed before the batch.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}

    /// A batch for the lifetime of the guard.
    class Batch
    {
    public:
        explicit Batch(KeyValueStore& store) : store_(store) { store_.BeginBatch(); }
        ~Batch() { store_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        KeyValueStore& store_;
    };
};

std::string_view ToString(KeyValueStore::Type type);

} // namespace Engine

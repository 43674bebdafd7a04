#pragma once

#include "platform/engine/KeyValueStore.h"

#include <map>
#include <variant>

namespace Engine {

/// A device store that lives in memory only, for tests and throwaway runs.
class MemoryStore : public KeyValueStore
{
public:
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
    void Save() override { ++saves_; }
    std::vector<Entry> Entries() const override;

    /// How many times Save was called, for tests of flush points.
    int saveCount() const { return saves_; }

private:
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value, std::less<>> values_;
    int saves_ = 0;
};

} // namespace Engine

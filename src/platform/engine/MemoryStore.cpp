/*
 * Holds values in a sorted map of variants, where the alternative in use is the value's type.
 * Reads look the key up and fall back to the default when it is missing or holds another type;
 * writes replace value and type together and take effect at once.
 */
#include "platform/engine/MemoryStore.h"

#include <fmt/format.h>

namespace Engine {

std::string_view ToString(KeyValueStore::Type type)
{
    switch (type) {
    case KeyValueStore::Type::Int: return "int";
    case KeyValueStore::Type::Float: return "float";
    case KeyValueStore::Type::String: return "string";
    }
    return "string";
}

bool MemoryStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<KeyValueStore::Type> MemoryStore::TypeOf(std::string_view key) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Works because the variant lists int, float and string in the order of Type: a float has
    // index 1, which is Type::Float.
    return static_cast<Type>(it->second.index());
}

int MemoryStore::GetInt(std::string_view key, int defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null for another type, so a stored 2.5f is not converted but yields the
    // default.
    auto* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float MemoryStore::GetFloat(std::string_view key, float defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string MemoryStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void MemoryStore::SetInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }
void MemoryStore::SetFloat(std::string_view key, float value) { values_.insert_or_assign(std::string(key), value); }
void MemoryStore::SetString(std::string_view key, std::string_view value)
{
    values_.insert_or_assign(std::string(key), std::string(value));
}

void MemoryStore::DeleteKey(std::string_view key)
{
    auto it = values_.find(key);
    // A missing key is left alone; erasing end() would be undefined.
    if (it != values_.end()) values_.erase(it);
}

void MemoryStore::DeleteAll() { values_.clear(); }

std::vector<KeyValueStore::Entry> MemoryStore::Entries() const
{
    std::vector<Entry> out;
    for (auto& [key, value] : values_) {
        std::string text = std::visit(
            [](auto& v) -> std::string {
                // decay strips the const that v has here; the branch is chosen at compile time,
                // since a number cannot be returned as a string.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return v;
                else return fmt::format("{}", v);
            },
            value);
        out.push_back({key, static_cast<Type>(value.index()), std::move(text)});
    }
    return out;
}

} // namespace Engine

#pragma once

// The shared part of the remote record targets: any bytes as the remote value of one key,
// read through the game's remote config service onto the default record.

#include "game/tuning/RemoteConfigService.h"
#include "platform/engine/Application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

namespace RemoteRecordFuzz {

inline void Fail(const char* target, const char* what)
{
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

/// The level templates the fuzzed values may name.
inline const std::set<std::string, std::less<>>& Levels()
{
    static const std::set<std::string, std::less<>> levels{"Level_01", "Level_02", "Level_03", "Level_04"};
    return levels;
}

class TextProvider final : public IRemoteConfigProvider
{
public:
    explicit TextProvider(std::string text) : text_(std::move(text)) {}
    bool IsReady() override { return true; }
    std::string GetString(std::string_view, std::string_view) override { return text_; }

private:
    std::string text_;
};

/// The record `text` gives for `key`, read onto `defaults`.
template <class Holder> Holder Read(std::string_view key, std::string_view text, const Holder& defaults)
{
    RemoteConfigService service(std::make_unique<TextProvider>(std::string(text)), [](std::string_view name) {
        return Levels().count(name) > 0;
    });
    return service.GetConfig(key, defaults);
}

/// The "defaultConfig" object of `text`, or null when there is no such record to read.
inline const nlohmann::json* RecordOf(const nlohmann::json& json)
{
    if (!json.is_object()) return nullptr;
    auto it = json.find("defaultConfig");
    return it != json.end() && it->is_object() ? &*it : nullptr;
}

} // namespace RemoteRecordFuzz

/*
 * Reads the game and ad records from JSON, field by field, over a copy of the current defaults. A
 * missing field is passed over silently, while a refused one keeps its value and adds a line to
 * the caller's problem list, so one bad field does not spoil its neighbours. The content assets go
 * through the same readers, but there the first problem rejects the whole asset, with an error in
 * the log and an empty result.
 */
#include "game/tuning/RemoteConfigRecords.h"

#include "platform/engine/ContentPack.h"
#include "platform/engine/Log.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

/// What a refused value was, short enough for a log line: scalars as written, structures by kind.
std::string Found(const nlohmann::json& value)
{
    // Null is named by its type alone too, since type and text together would read "null null".
    if (value.is_structured() || value.is_null()) return value.type_name();
    // The replace handler keeps dump from throwing on invalid UTF-8, so reporting a bad value
    // cannot itself fail that way.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::size_t kShown = 64;
    // A dump of 70 bytes is logged as its first 64 followed by three dots.
    if (text.size() > kShown) text = text.substr(0, kShown) + "...";
    return fmt::format("{} {}", value.type_name(), text);
}

/// The record inside a holder, or null (with the reason in `problems`) when there is none to read.
const nlohmann::json* Record(const nlohmann::json& holder, std::string_view key, std::vector<std::string>& problems)
{
    if (!holder.is_object()) {
        problems.push_back(fmt::format("{}: expected an object with \"defaultConfig\", found {}; the defaults stay",
                                       key, Found(holder)));
        return nullptr;
    }
    auto it = holder.find("defaultConfig");
    // An object without the record is no problem: the caller gets null with nothing reported and
    // keeps its defaults.
    if (it == holder.end()) return nullptr;
    if (!it->is_object()) {
        problems.push_back(
            fmt::format("{}.defaultConfig: expected an object, found {}; the defaults stay", key, Found(*it)));
        return nullptr;
    }
    // Points into `holder`, so the result may be used only while that JSON value lives.
    return &*it;
}

void ReadBool(const nlohmann::json& record, std::string_view key, const char* member, bool& out,
              std::vector<std::string>& problems)
{
    auto it = record.find(member);
    if (it == record.end()) return;
    // Only a JSON boolean passes: 1 and "true" are refused and `out` stays as it was.
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    problems.push_back(fmt::format("{}.defaultConfig.{}: expected true or false, found {}; keeps {}", key, member,
                                   Found(*it), out));
}

/// A whole number of seconds, 0 or more (a negative gap has no meaning; 2.0 counts as whole).
void ReadGap(const nlohmann::json& record, std::string_view key, const char* member, int& out,
             std::vector<std::string>& problems)
{
    auto it = record.find(member);
    if (it == record.end()) return;
    const auto refuse = [&](std::string_view why) {
        problems.push_back(fmt::format("{}.defaultConfig.{}: {}, found {}; keeps {}", key, member, why, Found(*it), out));
    };
    if (!it->is_number()) return refuse("expected a whole number of seconds");
    // The number kinds are brought to double so that one set of checks serves them all. An
    // unsigned value too big for int stays big and fails the range check instead of wrapping.
    double seconds = 0;
    if (it->is_number_unsigned())
        seconds = static_cast<double>(it->get<std::uint64_t>());
    else if (it->is_number_integer())
        seconds = static_cast<double>(it->get<std::int64_t>());
    else
        seconds = it->get<double>();
    // Refuses fractions: 2.5 has floor 2 and is turned down, while 2.0 equals its floor and goes
    // on.
    if (!std::isfinite(seconds) || std::floor(seconds) != seconds) return refuse("expected a whole number of seconds");
    // Must come before the cast below, because converting a double outside int's range is
    // undefined. With a 32-bit int, 2147483647 passes and 2147483648 is refused.
    if (seconds < 0 || seconds > std::numeric_limits<int>::max())
        return refuse(fmt::format("expected 0 to {} seconds", std::numeric_limits<int>::max()));
    out = static_cast<int>(seconds);
}

void ReadLevels(const nlohmann::json& record, std::string_view key, const LevelExists& levelExists,
                std::vector<std::string>& out, std::vector<std::string>& problems)
{
    auto it = record.find("levelPrefabName");
    if (it == record.end()) return;
    const auto refuse = [&](const std::string& why) {
        problems.push_back(
            fmt::format("{}.defaultConfig.levelPrefabName: {}; the level list stays as it is", key, why));
    };
    if (!it->is_array()) return refuse(fmt::format("expected a list of level template names, found {}", Found(*it)));
    if (it->empty()) return refuse("the list is empty");
    // Names are gathered apart from `out`, which is replaced only after the last one passes. A bad
    // third name therefore leaves the old list whole, not half overwritten.
    std::vector<std::string> names;
    names.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& name = (*it)[i];
        if (!name.is_string()) return refuse(fmt::format("[{}]: expected a level template name, found {}", i, Found(name)));
        const auto& text = name.get_ref<const std::string&>();
        if (text.empty()) return refuse(fmt::format("[{}]: the name is empty", i));
        // An empty `levelExists` refuses the name, so a list cannot be accepted without a means to
        // check it.
        if (!levelExists || !levelExists(text))
            return refuse(fmt::format("[{}]: no level template is named {}", i, Found(name)));
        names.push_back(text);
    }
    out = std::move(names);
}

/// The asset as the remote reader reads it, but every problem is a designer's error.
template <class Holder>
std::optional<Holder> LoadAsset(const Engine::ContentPack& pack, const LevelExists& levelExists)
{
    const std::string file = pack.PathOf(Holder::kAsset).string();
    try {
        const auto reader = Engine::ContentReader::Of(pack, Holder::kAsset);
        if (!reader.Json().is_object()) reader.Fail("expected an object with \"defaultConfig\"");
        const auto record = reader.Field("defaultConfig");
        if (!record.Json().is_object()) record.Fail("expected an object");
        std::vector<std::string> problems;
        // Starts from the holder's built-in values, so a member the asset leaves out keeps its
        // initial value and is not an error.
        Holder holder = Holder{}.Read(reader.Json(), "defaultConfig", levelExists, problems);
        if (!problems.empty()) {
            // "defaultConfig.defaultConfig.x" reads badly; the file has one level.
            std::string problem = problems.front();
            // The key passed above equals the member's own name, so it appears twice. Erasing 14
            // characters, the length of "defaultConfig.", turns
            // "defaultConfig.defaultConfig.rankingEnabled" into "defaultConfig.rankingEnabled".
            if (problem.rfind("defaultConfig.defaultConfig.", 0) == 0) problem.erase(0, 14);
            throw Engine::ContentError(fmt::format("{}: {}", file, problem));
        }
        return holder;
    } catch (const Engine::ContentError& e) {
        // Failures thrown by the content reader and the error raised above both end here, so the
        // caller sees an empty result, not an exception.
        Engine::Debug::LogError(e.what());
    }
    return std::nullopt;
}

LevelExists PackLevels(const Engine::ContentPack& pack)
{
    // Holds the pack by reference, so the function must not outlive it. The name "A" is looked up
    // as "Levels/A".
    return [&pack](std::string_view name) { return pack.Exists("Levels/" + std::string(name)); };
}

} // namespace

GameConfigDefaultSO GameConfigDefaultSO::Read(const nlohmann::json& holder, std::string_view key,
                                              const LevelExists& levelExists, std::vector<std::string>& problems) const
{
    // Works on a copy: this object stays unchanged, and whatever is missing or refused keeps its
    // value from here.
    GameConfigDefaultSO read = *this;
    const nlohmann::json* record = Record(holder, key, problems);
    if (!record) return read;
    ReadBool(*record, key, "rankingEnabled", read.defaultConfig.rankingEnabled, problems);
    ReadLevels(*record, key, levelExists, read.defaultConfig.levelPrefabName, problems);
    return read;
}

// The level check goes unused, but the parameter lets LoadAsset call both holders in the same way.
AdConfigDefaultSO AdConfigDefaultSO::Read(const nlohmann::json& holder, std::string_view key, const LevelExists&,
                                          std::vector<std::string>& problems) const
{
    AdConfigDefaultSO read = *this;
    const nlohmann::json* record = Record(holder, key, problems);
    if (!record) return read;
    ReadGap(*record, key, "interstitialDelay", read.defaultConfig.interstitialDelay, problems);
    ReadBool(*record, key, "canShowIngameMaxInter", read.defaultConfig.canShowIngameMaxInter, problems);
    ReadBool(*record, key, "ShowAlternateInter", read.defaultConfig.ShowAlternateInter, problems);
    return read;
}

std::optional<GameConfigDefaultSO> GameConfigDefaultSO::Load(const Engine::ContentPack& pack)
{
    // ReadLevels passes over a missing list without a problem, so LoadAsset can succeed with no
    // levels; that case is caught below.
    auto holder = LoadAsset<GameConfigDefaultSO>(pack, PackLevels(pack));
    // The level list is what every level indexes: an asset without one is no default.
    if (holder && holder->defaultConfig.levelPrefabName.empty()) {
        Engine::Debug::LogErrorFormat("{}: defaultConfig.levelPrefabName: expected the names of the level templates, "
                                      "found none",
                                      pack.PathOf(kAsset).string());
        return std::nullopt;
    }
    return holder;
}

std::optional<AdConfigDefaultSO> AdConfigDefaultSO::Load(const Engine::ContentPack& pack)
{
    // Needs no check after loading, since each ad field left out of the asset still has its
    // initial value.
    return LoadAsset<AdConfigDefaultSO>(pack, PackLevels(pack));
}

#include "game/core/SaveDataProgress.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

struct SaveDataProgressState
{
    bool isFirstTime = true;
};

Engine::KeyValueStore& Store()
{
    return Engine::Application::Current().Store();
}

/// Every saved member, in the order of the document: the one list both directions use.
template <class Record, class Visitor> void VisitMembers(Record& r, Visitor&& visit)
{
    visit("previousSelectedModle", r.previousSelectedModle);
    visit("curSelectedModle", r.curSelectedModle);
    visit("curSelectedAnim", r.curSelectedAnim);
    visit("rAds_UnlockModle", r.rAds_UnlockModle);
    visit("rAds_UnlockAnimation", r.rAds_UnlockAnimation);
    visit("unlockedModle", r.unlockedModle);
    visit("unlockAnimation", r.unlockAnimation);
    visit("finalActionUnlocked", r.finalActionUnlocked);
    visit("isRankingOn", r.isRankingOn);
    visit("MaxAdmobImpression", r.MaxAdmobImpression);
    visit("checkInternetConnection", r.checkInternetConnection);
    visit("score", r.score);
    visit("selectedLevel", r.selectedLevel);
    visit("curSuperLevel", r.curSuperLevel);
    visit("superLevelNumber", r.superLevelNumber);
    visit("superLevelName", r.superLevelName);
    visit("conceptUnlockIndex", r.conceptUnlockIndex);
    visit("conceptFillAmount", r.conceptFillAmount);
    visit("levelRewardIndex", r.levelRewardIndex);
    visit("levellikesIndex", r.levellikesIndex);
    visit("eventLikesCount", r.eventLikesCount);
    visit("earnedCoinslastMatch", r.earnedCoinslastMatch);
    visit("gameStarsCounts", r.gameStarsCounts);
    visit("curposIndex_Event", r.curposIndex_Event);
    visit("curEventIndex", r.curEventIndex);
    visit("curTrackRepCount", r.curTrackRepCount);
    visit("isSfxOn", r.isSfxOn);
    visit("isHypticsOn", r.isHypticsOn);
    visit("isMusicOn", r.isMusicOn);
    visit("playerName", r.playerName);
}

// Writing. The JSON library keeps doubles; a float widened as it is would print its binary
// tail (0.1f as 0.10000000149011612), so it goes through its own shortest decimal first.
// The library then prints that double in the same digits, with ".0" when it is whole.
double ShortestDecimal(float value)
{
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double result = 0;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

OrderedJson ToValue(float value)
{
    return ShortestDecimal(value);
}
template <class T> OrderedJson ToValue(const T& value)
{
    return value;
}

// Reading. Each reader yields nothing for a value of the wrong kind.
std::optional<int> AsInt(const Json& v)
{
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= INT_MIN && d <= INT_MAX)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

std::optional<float> AsFloat(const Json& v)
{
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<bool> AsBool(const Json& v)
{
    return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
}

std::optional<std::string> AsString(const Json& v)
{
    return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
}

std::optional<int> Read(const Json& v, int*)
{
    return AsInt(v);
}
std::optional<float> Read(const Json& v, float*)
{
    return AsFloat(v);
}
std::optional<bool> Read(const Json& v, bool*)
{
    return AsBool(v);
}
std::optional<std::string> Read(const Json& v, std::string*)
{
    return AsString(v);
}

constexpr std::string_view KindName(int*)
{
    return "an int";
}
constexpr std::string_view KindName(float*)
{
    return "a number";
}
constexpr std::string_view KindName(bool*)
{
    return "true or false";
}
constexpr std::string_view KindName(std::string*)
{
    return "a string";
}

std::string Excerpt(const Json& v)
{
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr std::size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

void WarnWrongKind(std::string_view what, const Json& v, std::string_view kind)
{
    Engine::Debug::LogWarningFormat("SaveDataProgress: {} in \"{}\" is not {} ({}); using its default.", what,
                                    SaveDataProgress::kKey, kind, Excerpt(v));
}

template <class T> void ReadMember(const Json& doc, const char* name, T& field)
{
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (auto value = Read(*it, static_cast<T*>(nullptr)))
        field = std::move(*value);
    else
        WarnWrongKind(fmt::format("\"{}\"", name), *it, KindName(static_cast<T*>(nullptr)));
}

/// The array takes the stored length; an entry of the wrong kind reads as the fresh
/// record's entry (which `field` still holds), or as false or 0 past its length.
template <class T> void ReadMember(const Json& doc, const char* name, std::vector<T>& field)
{
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        WarnWrongKind(fmt::format("\"{}\"", name), *it, "an array");
        return;
    }
    std::vector<T> values;
    values.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& element = (*it)[i];
        if (auto value = Read(element, static_cast<T*>(nullptr))) {
            values.push_back(*value);
        } else {
            WarnWrongKind(fmt::format("entry {} of \"{}\"", i, name), element,
                          KindName(static_cast<T*>(nullptr)));
            values.push_back(i < field.size() ? T(field[i]) : T{});
        }
    }
    field = std::move(values);
}

/// Writes `text` under `key` and reads it back, so that a store that dropped the write is
/// not reported as saved.
bool Put(std::string_view key, const std::string& text)
{
    auto& store = Store();
    store.SetString(key, text);
    store.Save();
    return store.TypeOf(key) == Engine::KeyValueStore::Type::String && store.GetString(key) == text;
}

/// The stored value as text, whatever its type in the store.
std::string StoredText(std::string_view key)
{
    auto& store = Store();
    switch (store.TypeOf(key).value_or(Engine::KeyValueStore::Type::String)) {
    case Engine::KeyValueStore::Type::Int:
        return std::to_string(store.GetInt(key));
    case Engine::KeyValueStore::Type::Float:
        return fmt::format("{}", store.GetFloat(key));
    case Engine::KeyValueStore::Type::String:
        break;
    }
    return store.GetString(key);
}

/// The backup key for an unreadable document: the first that is free or already holds the
/// same text, so an earlier backup is never overwritten.
std::string BackupKey(const std::string& text)
{
    auto& store = Store();
    std::string key = SaveDataProgress::kUnreadableKey;
    for (int n = 2; store.HasKey(key) && StoredText(key) != text; ++n)
        key = fmt::format("{}_{}", SaveDataProgress::kUnreadableKey, n);
    return key;
}

void KeepUnreadable(const std::string& text, const std::string& reason)
{
    std::string key = BackupKey(text);
    if (Put(key, text)) {
        Engine::Debug::LogErrorFormat(
            "SaveDataProgress: the saved game in \"{}\" cannot be read ({}); it is kept "
            "under \"{}\" and the game goes on with a fresh record.",
            SaveDataProgress::kKey, reason, key);
    } else {
        Engine::Debug::LogErrorFormat(
            "SaveDataProgress: the saved game in \"{}\" cannot be read ({}) and the "
            "device store did not keep its copy under \"{}\"; the game goes on with a "
            "fresh record.",
            SaveDataProgress::kKey, reason, key);
    }
}

} // namespace

bool& SaveDataProgress::isFirstTime()
{
    return Engine::Application::Current().Context<SaveDataProgressState>().isFirstTime;
}

std::string SaveDataProgress::ToJson(const GameConstants& record)
{
    OrderedJson document = OrderedJson::object();
    VisitMembers(record, [&](const char* name, const auto& field) { document[name] = ToValue(field); });
    // A player name that is not valid UTF-8 must not stop the whole save.
    return document.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<GameConstants> SaveDataProgress::FromJson(std::string_view text, std::string* error)
{
    Json document;
    try {
        document = Json::parse(text, nullptr, true, true);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!document.is_object()) {
        if (error) *error = fmt::format("the document is {}, not an object", document.type_name());
        return std::nullopt;
    }
    GameConstants record;
    VisitMembers(record, [&](const char* name, auto& field) { ReadMember(document, name, field); });
    return record;
}

void SaveDataProgress::SaveData()
{
    try {
        if (!Put(kKey, ToJson(GameConstants::Instance()))) {
            Engine::Debug::LogErrorFormat("SaveDataProgress: the device store did not keep \"{}\".", kKey);
            return;
        }
        Engine::Debug::Log("Data Saved.");
    } catch (const std::exception& e) {
        Engine::Debug::LogError(e.what());
    }
}

void SaveDataProgress::LoadData()
{
    if (!isFirstTime()) return;
    auto& store = Store();
    if (store.HasKey(kKey)) {
        std::string text = StoredText(kKey);
        std::string reason;
        std::optional<GameConstants> loaded;
        if (store.TypeOf(kKey) == Engine::KeyValueStore::Type::String)
            loaded = FromJson(text, &reason);
        else
            reason = fmt::format("it is stored as {}, not as a string", ToString(*store.TypeOf(kKey)));
        if (loaded) {
            GameConstants::Instance() = std::move(*loaded);
            Engine::Debug::Log("Data Loaded.");
        } else {
            KeepUnreadable(text, reason);
            GameConstants::Instance() = GameConstants{};
            SaveData();
        }
    } else {
        SaveData();
    }

    // The engine has no separate notion of unloading the game code: quitting is the last call.
    auto& app = Engine::Application::Current();
    app.quitting().Subscribe([] { SaveData(); });
    app.focusChanged().Subscribe([](bool hasFocus) { Application_focusChanged(hasFocus); });
    isFirstTime() = false;
}

void SaveDataProgress::ResetData()
{
    try {
        if (!Put(kKey, ToJson(GameConstants{}))) {
            Engine::Debug::LogErrorFormat("SaveDataProgress: the device store did not keep \"{}\".", kKey);
            return;
        }
        Engine::Debug::Log("Data Reset.");
    } catch (const std::exception& e) {
        Engine::Debug::LogError(e.what());
    }
}

void SaveDataProgress::Application_focusChanged(bool hasFocus)
{
    (void)hasFocus; // gained or lost, the progress is written either way
    if (!isFirstTime()) SaveData();
}

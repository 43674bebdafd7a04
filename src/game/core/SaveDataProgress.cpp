#include "game/core/SaveDataProgress.h"

#include "platform/engine/Application.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

struct SaveDataProgressState
{
    bool isFirstTime = true;
};

Engine::KeyValueStore& Store()
{
    return Engine::Application::Current().Store();
}

/// The values a stored number may take; one outside reads as the nearest bound.
struct Bounds
{
    double lo;
    double hi;
};
constexpr Bounds kAnyInt{INT_MIN, INT_MAX};
constexpr Bounds kCount{0, GameConstants::kMaxCount};
constexpr Bounds kCoins{0, INT_MAX};
constexpr Bounds kUpgradeLevel{1, GameConstants::kMaxCount};
constexpr Bounds kAnyFloat{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
constexpr Bounds kNoNumber = kAnyInt; // bools and strings: unused

/// Every saved member, in the order of the document, with the bounds of its numbers: the
/// one list both directions use. Indices that the checked readers guard take any int, so
/// that a save keeps what was stored.
template <class Record, class Visitor> void VisitMembers(Record& r, Visitor&& visit)
{
    visit("previousSelectedModle", r.previousSelectedModle, kAnyInt);
    visit("curSelectedModle", r.curSelectedModle, kAnyInt);
    visit("curSelectedAnim", r.curSelectedAnim, kAnyInt);
    visit("rAds_UnlockModle", r.rAds_UnlockModle, kAnyInt);
    visit("rAds_UnlockAnimation", r.rAds_UnlockAnimation, kAnyInt);
    visit("unlockedModle", r.unlockedModle, kNoNumber);
    visit("unlockAnimation", r.unlockAnimation, kNoNumber);
    visit("finalActionUnlocked", r.finalActionUnlocked, kNoNumber);
    visit("isRankingOn", r.isRankingOn, kNoNumber);
    visit("MaxAdmobImpression", r.MaxAdmobImpression, kNoNumber);
    visit("checkInternetConnection", r.checkInternetConnection, kNoNumber);
    visit("score", r.score, kCoins);
    visit("selectedLevel", r.selectedLevel, kCount);
    visit("curSuperLevel", r.curSuperLevel, kCount);
    visit("superLevelNumber", r.superLevelNumber, kAnyInt);
    visit("superLevelName", r.superLevelName, kNoNumber);
    visit("conceptUnlockIndex", r.conceptUnlockIndex, kCount);
    visit("conceptFillAmount", r.conceptFillAmount, kAnyFloat);
    visit("levelRewardIndex", r.levelRewardIndex, kUpgradeLevel);
    visit("levellikesIndex", r.levellikesIndex, kUpgradeLevel);
    visit("eventLikesCount", r.eventLikesCount, kCount);
    visit("earnedCoinslastMatch", r.earnedCoinslastMatch, kCoins);
    visit("gameStarsCounts", r.gameStarsCounts, kCount);
    visit("curposIndex_Event", r.curposIndex_Event, kCount);
    visit("curEventIndex", r.curEventIndex, kCount);
    visit("curTrackRepCount", r.curTrackRepCount, kCount);
    visit("isSfxOn", r.isSfxOn, kNoNumber);
    visit("isHypticsOn", r.isHypticsOn, kNoNumber);
    visit("isMusicOn", r.isMusicOn, kNoNumber);
    visit("playerName", r.playerName, kNoNumber);
}

/// The float a decimal reads as; one too large for a float reads as the largest.
float NearestFloat(double d, bool& overflow)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Up to half a step past the largest float, a decimal still rounds to it.
    constexpr double kRoundsToMax = kMax + 0x1p103;
    overflow = !(std::abs(d) < kRoundsToMax);
    return static_cast<float>(std::clamp(d, -kMax, kMax));
}

// Writing. The document is flat, so it is written here rather than through the JSON
// library, whose doubles print small and large floats with an exponent.

/// `value` in the fewest significant digits that read back to it, written out without an
/// exponent and with at least one decimal digit.
template <class T> std::string PlainDecimal(T value)
{
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const auto e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    std::string out;
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c == '-')
            out += c;
        else if (c != '.')
            digits += c;
    }
    const int point = exponent + 1; // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    if (point <= 0)
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= count)
        out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
    else
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    return out;
}

void AppendValue(std::string& out, float value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The reader goes through a double; in a few cases the float's shortest digits round
    // twice to a neighbour there, and the double's digits are the shortest that read back.
    std::string text = PlainDecimal(value);
    double back = 0;
    bool overflow = false;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (NearestFloat(back, overflow) != value) text = PlainDecimal(static_cast<double>(value));
    out += text;
}
void AppendValue(std::string& out, int value)
{
    out += fmt::format_int(value).str();
}
void AppendValue(std::string& out, bool value)
{
    out += value ? "true" : "false";
}
void AppendValue(std::string& out, const std::string& value)
{
    // A player name that is not valid UTF-8 must not stop the whole save.
    out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}
template <class T> void AppendValue(std::string& out, const std::vector<T>& values)
{
    if (values.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += "    ";
        AppendValue(out, T(values[i]));
        out += i + 1 < values.size() ? ",\n" : "\n";
    }
    out += "  ]";
}

// Reading. Each reader yields nothing for a value of the wrong kind and clamps a number
// outside its bounds, saying so in `clamped`.

std::optional<int> AsInt(const Json& v, Bounds bounds, bool& clamped)
{
    double d = 0;
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX)) u = static_cast<std::uint64_t>(INT_MAX) + 1;
        d = static_cast<double>(u);
    } else if (v.is_number_integer()) {
        d = static_cast<double>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
        d = v.get<double>();
    } else {
        return std::nullopt;
    }
    // Every int is exact in a double, so the comparisons below are too.
    clamped = d < bounds.lo || d > bounds.hi;
    if (d < bounds.lo) return static_cast<int>(bounds.lo);
    if (d > bounds.hi) return static_cast<int>(bounds.hi);
    if (d != std::trunc(d)) return std::nullopt;
    return static_cast<int>(d);
}

std::optional<float> AsFloat(const Json& v, Bounds bounds, bool& clamped)
{
    if (!v.is_number()) return std::nullopt;
    bool overflow = false;
    float f = NearestFloat(v.get<double>(), overflow);
    clamped = overflow || f < bounds.lo || f > bounds.hi;
    return static_cast<float>(std::clamp(static_cast<double>(f), bounds.lo, bounds.hi));
}

std::optional<bool> Read(const Json& v, bool*, Bounds, bool&)
{
    return v.is_boolean() ? std::optional<bool>(v.get<bool>()) : std::nullopt;
}
std::optional<std::string> Read(const Json& v, std::string*, Bounds, bool&)
{
    return v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt;
}
std::optional<int> Read(const Json& v, int*, Bounds bounds, bool& clamped)
{
    return AsInt(v, bounds, clamped);
}
std::optional<float> Read(const Json& v, float*, Bounds bounds, bool& clamped)
{
    return AsFloat(v, bounds, clamped);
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

/// A short quote of a stored value for a warning: never the whole of a long one.
std::string Excerpt(const Json& v)
{
    constexpr std::size_t kMax = 40;
    if (v.is_array()) return fmt::format("an array of {} {}", v.size(), v.size() == 1 ? "entry" : "entries");
    if (v.is_object()) return fmt::format("an object of {} {}", v.size(), v.size() == 1 ? "member" : "members");
    std::string text;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        text = Json(s.substr(0, std::min(s.size(), kMax + 1))).dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        text = v.dump();
    }
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

/// A bound in plain digits when it is an int.
std::string NumberText(double d)
{
    if (d >= INT_MIN && d <= INT_MAX && std::trunc(d) == d) return fmt::format_int(static_cast<int>(d)).str();
    return fmt::format("{}", d);
}

/// What a member's reading reported; a document with any complaint is not kept as stored.
struct ReadState
{
    bool asStored = true;
};

std::string WrongKind(std::string_view what, const Json& v, std::string_view kind)
{
    return fmt::format("SaveDataProgress: {} in \"{}\" is not {} ({}); using its default.", what,
                       SaveDataProgress::kKey, kind, Excerpt(v));
}

template <class T> std::string Clamped(std::string_view what, const Json& v, Bounds bounds, const T& used)
{
    return fmt::format("SaveDataProgress: {} in \"{}\" is {}, out of range {}..{}; using {}.", what,
                       SaveDataProgress::kKey, Excerpt(v), NumberText(bounds.lo), NumberText(bounds.hi), used);
}

template <class T>
void ReadMember(ReadState& state, const Json& doc, const char* name, T& field, Bounds bounds)
{
    auto it = doc.find(name);
    if (it == doc.end()) return;
    bool clamped = false;
    const std::string what = fmt::format("\"{}\"", name);
    auto value = Read(*it, static_cast<T*>(nullptr), bounds, clamped);
    if (value && !clamped) {
        field = std::move(*value);
        return;
    }
    state.asStored = false;
    if (value) {
        Engine::Debug::LogWarning(Clamped(what, *it, bounds, *value));
        field = std::move(*value);
    } else {
        Engine::Debug::LogWarning(WrongKind(what, *it, KindName(static_cast<T*>(nullptr))));
    }
}

/// The array takes the stored length; an entry of the wrong kind reads as the fresh
/// record's entry (which `field` still holds), or as false or 0 past its length. One
/// warning per array names the first entry replaced and counts the others.
template <class T>
void ReadMember(ReadState& state, const Json& doc, const char* name, std::vector<T>& field, Bounds bounds)
{
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        state.asStored = false;
        Engine::Debug::LogWarning(WrongKind(fmt::format("\"{}\"", name), *it, "an array"));
        return;
    }
    std::vector<T> values;
    values.reserve(it->size());
    std::size_t replaced = 0;
    std::string warning;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& element = (*it)[i];
        bool clamped = false;
        auto value = Read(element, static_cast<T*>(nullptr), bounds, clamped);
        values.push_back(value ? *value : i < field.size() ? T(field[i]) : T{});
        if (value && !clamped) continue;
        if (replaced++ > 0) continue;
        const std::string what = fmt::format("entry {} of \"{}\"", i, name);
        warning = value ? Clamped(what, element, bounds, *value)
                        : WrongKind(what, element, KindName(static_cast<T*>(nullptr)));
    }
    if (replaced == 0) {
        field = std::move(values);
        return;
    }
    state.asStored = false;
    if (replaced > 1) warning += fmt::format(" Entries replaced in all: {}.", replaced);
    Engine::Debug::LogWarning(std::move(warning));
    field = std::move(values);
}

/// Writes `text` under `key` and reads it back, so that a store that dropped the write is
/// not reported as saved.
bool Put(std::string_view key, const std::string& text)
{
    auto& store = Store();
    // The game saves on every focus change (each full-screen ad), most often with nothing new:
    // a document the store already holds is not written and committed again.
    const bool held = store.TypeOf(key) == Engine::KeyValueStore::Type::String && store.GetString(key) == text;
    if (!held) store.SetString(key, text);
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

void KeepReplaced(const std::string& text)
{
    std::string key = BackupKey(text);
    if (Put(key, text)) {
        Engine::Debug::LogWarningFormat(
            "SaveDataProgress: the saved game in \"{}\" had values the game cannot use as stored (see "
            "above); the document as it was is kept under \"{}\".",
            SaveDataProgress::kKey, key);
    } else {
        Engine::Debug::LogWarningFormat(
            "SaveDataProgress: the saved game in \"{}\" had values the game cannot use as stored (see "
            "above), and the device store did not keep its copy under \"{}\".",
            SaveDataProgress::kKey, key);
    }
}

} // namespace

bool& SaveDataProgress::isFirstTime()
{
    return Engine::Application::Current().Context<SaveDataProgressState>().isFirstTime;
}

std::string SaveDataProgress::ToJson(const GameConstants& record)
{
    std::string out = "{\n";
    bool first = true;
    VisitMembers(record, [&](const char* name, const auto& field, Bounds) {
        out += first ? "  \"" : ",\n  \"";
        first = false;
        out += name;
        out += "\": ";
        AppendValue(out, field);
    });
    for (const auto& [name, json] : record.otherMembers) {
        out += ",\n  ";
        AppendValue(out, name);
        out += ": ";
        out += json;
    }
    out += "\n}";
    return out;
}

std::optional<GameConstants> SaveDataProgress::FromJson(std::string_view text, std::string* error, bool* asStored)
{
    // The parser takes a NUL for the end of the text; what follows it would be lost unseen.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = fmt::format("it holds a NUL byte at offset {}", nul);
        return std::nullopt;
    }
    Json document;
    try {
        document = Engine::ParseJsonWithinDepth(text, true);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    if (!document.is_object()) {
        if (error) *error = fmt::format("the document is {}, not an object", document.type_name());
        return std::nullopt;
    }
    GameConstants record;
    ReadState state;
    VisitMembers(record, [&](const char* name, auto& field, Bounds bounds) {
        ReadMember(state, document, name, field, bounds);
    });
    // What a newer version saved goes back out with the next save.
    std::vector<std::string_view> known;
    VisitMembers(record, [&](const char* name, auto&, Bounds) { known.push_back(name); });
    for (const auto& [name, value] : document.items())
        if (std::find(known.begin(), known.end(), name) == known.end())
            record.otherMembers.emplace_back(name, value.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (asStored) *asStored = state.asStored;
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
        bool asStored = true;
        if (store.TypeOf(kKey) == Engine::KeyValueStore::Type::String)
            loaded = FromJson(text, &reason, &asStored);
        else
            reason = fmt::format("it is stored as {}, not as a string", ToString(*store.TypeOf(kKey)));
        if (loaded) {
            // The next save writes what was used instead; the text as it was stays readable.
            if (!asStored) KeepReplaced(text);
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

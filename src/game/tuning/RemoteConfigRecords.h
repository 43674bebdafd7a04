#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentPack;
}

/// The game record of the GameAnalytics remote config "GameConfig".
struct GameConfig
{
    bool rankingEnabled = false;
    /// Level template names in play order.
    std::vector<std::string> levelPrefabName;
};

/// The ad record of the GameAnalytics remote config "AdConfig".
struct AdConfig
{
    /// Seconds after an interstitial before the next may show.
    int interstitialDelay = 10;
    /// False: in-game interstitials come only from AdMob.
    bool canShowIngameMaxInter = true;
    /// Successive in-game interstitials alternate between MAX and AdMob.
    bool ShowAlternateInter = false;
};

/// Whether a name is a level template of the content pack.
using LevelExists = std::function<bool(std::string_view name)>;

/// The holder of the game record's defaults: a content asset shaped like the remote value,
/// {"defaultConfig": {...}}.
///
/// `Read` lays a remote text's holder over a copy of this one: members missing from the
/// text keep the defaults (a partial record never turns a switch off or a gap to 0), and
/// a member of the wrong type or out of range keeps its default with one message naming
/// "<key>.defaultConfig.<member>" in `problems`. A level list is taken only when it is
/// non-empty and every name is an existing level template.
struct GameConfigDefaultSO
{
    static constexpr std::string_view kTypeName = "GameConfigDefaultSO";
    static constexpr std::string_view kAsset = "Tuning/GameConfigDefaultSO";

    GameConfig defaultConfig;

    GameConfigDefaultSO Read(const nlohmann::json& holder, std::string_view key, const LevelExists& levelExists,
                             std::vector<std::string>& problems) const;
    /// The content asset; nothing (with a logged error naming file and field) when it is
    /// missing or malformed, or names a level template the pack does not have.
    static std::optional<GameConfigDefaultSO> Load(const Engine::ContentPack& pack);
};

/// The holder of the ad record's defaults; see GameConfigDefaultSO. A negative gap is out
/// of range.
struct AdConfigDefaultSO
{
    static constexpr std::string_view kTypeName = "AdConfigDefaultSO";
    static constexpr std::string_view kAsset = "Tuning/AdConfigDefaultSO";

    AdConfig defaultConfig;

    AdConfigDefaultSO Read(const nlohmann::json& holder, std::string_view key, const LevelExists& levelExists,
                           std::vector<std::string>& problems) const;
    static std::optional<AdConfigDefaultSO> Load(const Engine::ContentPack& pack);
};

#include "play/Looks.h"

#include "platform/engine/ContentPack.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace FashionDuel::Play {

namespace {

std::vector<std::string_view> Words(std::string_view name)
{
    std::vector<std::string_view> words;
    std::size_t from = 0;
    while (from <= name.size()) {
        const auto to = name.find('_', from);
        const auto word =
            name.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
        if (!word.empty()) words.push_back(word);
        if (to == std::string_view::npos) break;
        from = to + 1;
    }
    return words;
}

bool HasAny(const std::vector<std::string_view>& words, std::initializer_list<std::string_view> keys)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
        return std::find(keys.begin(), keys.end(), w) != keys.end();
    });
}

std::optional<BodyPart> PartFrom(std::string_view shape)
{
    static constexpr std::array<std::pair<std::string_view, BodyPart>, 6> kParts{{
        {"torso", BodyPart::Torso},
        {"gown", BodyPart::Gown},
        {"legs", BodyPart::Legs},
        {"neck", BodyPart::Neck},
        {"head", BodyPart::Head},
        {"feet", BodyPart::Feet},
    }};
    for (auto& [n, part] : kParts)
        if (n == shape) return part;
    return std::nullopt;
}

const nlohmann::json* Table(const Engine::ContentPack& content, std::string_view name)
{
    if (!content.Exists(name)) return nullptr;
    try {
        return &content.Load(name);
    } catch (const Engine::ContentError&) {
        return nullptr;
    }
}

std::string StringOr(const nlohmann::json& j, const char* key, std::string fallback = {})
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

/// The silhouette a garment's words describe, part by part.
void Shape(GarmentLook& look, const std::vector<std::string_view>& w)
{
    switch (look.part) {
    case BodyPart::Torso:
        if (HasAny(w, {"crop", "bikini", "bustier", "tube", "halter", "corset"})) look.length = 0.55f;
        if (HasAny(w, {"coat", "trench", "robe", "kimono", "oversized"})) look.length = 1.45f;
        look.sleeveless =
            HasAny(w, {"tank", "tube", "bikini", "bustier", "halter", "corset", "vest", "cami"});
        look.longSleeves =
            !look.sleeveless &&
            HasAny(w, {"blouse", "shirt", "coat", "jacket", "blazer", "cardigan", "hoodie", "sweater",
                       "sweatshirt", "turtleneck", "trench", "kimono", "long", "robe", "bolero"});
        break;
    case BodyPart::Gown:
        look.flared = !HasAny(w, {"bodycon", "sheath", "column"});
        look.length = HasAny(w, {"mini"}) ? 0.45f : HasAny(w, {"midi", "sundress", "smock"}) ? 0.7f : 1.0f;
        look.sleeveless = !HasAny(w, {"princess", "ball", "smock"});
        break;
    case BodyPart::Legs:
        if (HasAny(w, {"shorts", "cutoff", "swim", "bikini"}))
            look.length = 0.3f;
        else if (HasAny(w, {"mini", "tennis"}))
            look.length = 0.35f;
        else if (HasAny(w, {"pencil", "skirt", "pleated", "sarong"}))
            look.length = 0.6f;
        if (HasAny(w, {"maxi", "ballroom"})) look.length = 1.0f;
        look.skirt =
            HasAny(w, {"skirt", "mini", "pencil", "pleated", "tennis", "maxi", "ballroom", "sarong"});
        look.flared = HasAny(w, {"skirt", "mini", "pleated", "tennis", "maxi", "ballroom", "sarong", "wide",
                                 "flares", "bell", "culottes", "bootcut"}) &&
                      !HasAny(w, {"pencil"});
        break;
    case BodyPart::Head:
        look.bun = HasAny(w, {"bun", "buns", "knot", "updo", "beehive", "rollers"});
        look.tail = HasAny(w, {"ponytail", "braid", "braids", "fishtail", "pigtails"});
        look.longHair = HasAny(w, {"long", "waves", "wavy", "straight", "curls", "loose", "shoulder",
                                   "volume", "tangles", "beaded"});
        look.hat = HasAny(w, {"hat", "cap", "helmet", "beanie", "bandana", "scarf", "hairnet"});
        look.crown = HasAny(w, {"crown", "circlet", "flower", "ribbon"});
        look.length =
            HasAny(w, {"pixie", "short", "crop", "bob", "mohawk", "slicked", "gel", "slick"}) ? 0.5f : 1.0f;
        break;
    case BodyPart::Feet:
        look.boots = HasAny(w, {"boots", "wellies"});
        look.heel = HasAny(w, {"heels", "pumps", "stiletto", "kitten", "wedge", "platform", "platforms",
                               "court", "block", "mary"});
        break;
    case BodyPart::Neck:
        look.length = HasAny(w, {"scarf", "collar", "broad", "choker"}) ? 0.5f : 1.0f;
        break;
    }
}

} // namespace

std::optional<Engine::Color> Looks::ParseColor(std::string_view hex)
{
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int value = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            const char c = hex[i + k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        parts[i / 2] = static_cast<float>(value) / 255.0f;
    }
    return Engine::Color{parts[0], parts[1], parts[2], parts[3]};
}

Looks Looks::Load(const Engine::ContentPack& content)
{
    Looks looks;
    if (const auto* garments = Table(content, "Gameplay/Garments")) {
        if (auto it = garments->find("colors"); it != garments->end() && it->is_object())
            for (auto& [word, hex] : it->items())
                if (hex.is_string())
                    if (auto c = ParseColor(hex.get<std::string>())) looks.colors_[word] = *c;
        if (auto it = garments->find("shapes"); it != garments->end() && it->is_object())
            for (auto& [kind, shape] : it->items())
                if (shape.is_string())
                    if (auto part = PartFrom(shape.get<std::string>())) looks.kinds_[kind] = *part;
    }
    if (const auto* bases = Table(content, "Models/Bases")) {
        if (auto it = bases->find("bases"); it != bases->end() && it->is_array())
            for (auto& base : *it) {
                if (!base.is_object()) continue;
                BaseLook look;
                look.displayName = StringOr(base, "displayName");
                if (auto c = ParseColor(StringOr(base, "skinTone"))) look.skin = *c;
                if (auto c = ParseColor(StringOr(base, "hairColor"))) look.hair = *c;
                looks.bases_[StringOr(base, "name")] = look;
            }
    }
    if (const auto* backdrops = Table(content, "Gameplay/Backdrops")) {
        if (auto it = backdrops->find("levelBgSetting"); it != backdrops->end() && it->is_array())
            for (auto& setting : *it) {
                if (!setting.is_object()) continue;
                BackdropLook look;
                look.name = StringOr(setting, "skybox");
                look.environment = StringOr(setting, "bgEnvironment");
                if (auto p = setting.find("palette"); p != setting.end() && p->is_object()) {
                    if (auto c = ParseColor(StringOr(*p, "floor"))) look.floor = *c;
                    if (auto c = ParseColor(StringOr(*p, "sky"))) look.sky = *c;
                    if (auto c = ParseColor(StringOr(*p, "accent"))) look.accent = *c;
                }
                looks.backdrops_.push_back(std::move(look));
            }
    }
    return looks;
}

bool Looks::IsGarment(std::string_view name) const
{
    const auto words = Words(name);
    return words.size() >= 3 && words.back().size() == 1 && kinds_.contains(words.front());
}

GarmentLook Looks::Garment(std::string_view name) const
{
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    GarmentLook look;
    const auto words = Words(name);
    if (!words.empty()) {
        if (auto kind = kinds_.find(words.front()); kind != kinds_.end()) look.part = kind->second;
        if (words.size() > 1 && words.back().size() == 1) look.grade = words.back()[0];
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            auto c = colors_.find(words[i]);
            if (c == colors_.end()) continue;
            if (!look.colored) {
                look.color = c->second;
                look.colored = true;
            } else if (!look.accent && !(c->second == look.color)) {
                look.accent = c->second;
            }
        }
        Shape(look, words);
    }
    cache_.emplace(std::string(name), look);
    return look;
}

BaseLook Looks::Base(std::string_view baseName) const
{
    auto it = bases_.find(baseName);
    return it != bases_.end() ? it->second : BaseLook{};
}

std::optional<BackdropLook> Looks::Backdrop(std::string_view skybox, std::string_view environment) const
{
    for (auto& b : backdrops_)
        if (!skybox.empty() && b.name == skybox) return b;
    for (auto& b : backdrops_)
        if (!environment.empty() && b.environment == environment) return b;
    return std::nullopt;
}

} // namespace FashionDuel::Play

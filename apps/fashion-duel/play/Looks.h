#pragma once

#include "platform/engine/Math.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentPack;
}

namespace FashionDuel::Play {

/// Where a garment sits on the body, as the content's garment kinds name it.
enum class BodyPart
{
    Torso,
    Gown,
    Legs,
    Neck,
    Head,
    Feet,
};

/// How a garment is drawn, read from the words of its name: "top_ivory_silk_blouse_a" is a
/// torso piece in ivory with a silk trim and long sleeves.
struct GarmentLook
{
    BodyPart part = BodyPart::Torso;
    Engine::Color color{0.8f, 0.8f, 0.8f, 1};
    /// A second colour word of the name, drawn as trim or pattern.
    std::optional<Engine::Color> accent;
    /// Whether any word of the name gave the colour (hair without one takes the model's).
    bool colored = false;
    /// How far down the part it reaches, 0..1 (shorts 0.35, trousers 1; crop tops 0.55).
    float length = 1;
    /// Flared (skirts, gowns, wide legs) rather than fitted.
    bool flared = false;
    /// Legs: one skirt rather than two trouser legs.
    bool skirt = false;
    /// Sleeves to the wrist (blouses, coats) or none (tanks, tubes).
    bool longSleeves = false;
    bool sleeveless = false;
    /// Hair: a bun or knot on top, a tail or braid behind, long past the shoulders, a hat or
    /// crown on it. Shoes: boots up the shin, a heel.
    bool bun = false, tail = false, longHair = false, hat = false, crown = false;
    bool boots = false, heel = false;
    /// The grade letter, the name's last character.
    char grade = '?';
};

/// A base model's skin and hair.
struct BaseLook
{
    std::string displayName;
    Engine::Color skin{0.88f, 0.67f, 0.41f, 1};
    Engine::Color hair{0.2f, 0.12f, 0.07f, 1};
};

/// A backdrop's palette.
struct BackdropLook
{
    std::string name;
    std::string environment;
    Engine::Color floor{0.23f, 0.23f, 0.27f, 1};
    Engine::Color sky{0.55f, 0.7f, 0.9f, 1};
    Engine::Color accent{1, 0.82f, 0.4f, 1};
};

/// The designer's look tables: garment colour words and kinds (Gameplay/Garments), base
/// models (Models/Bases) and backdrop palettes (Gameplay/Backdrops). Missing tables leave
/// neutral defaults, so a window still draws with partial content.
class Looks
{
public:
    static Looks Load(const Engine::ContentPack& content);

    /// "#rrggbb" (or "#rrggbbaa"); nothing when it does not parse.
    static std::optional<Engine::Color> ParseColor(std::string_view hex);
    /// Whether a name follows the garment convention: a known kind word, then words, then a grade.
    bool IsGarment(std::string_view name) const;
    GarmentLook Garment(std::string_view name) const;
    BaseLook Base(std::string_view baseName) const;
    /// The backdrop whose sky is `skybox`, else whose environment is `environment`.
    std::optional<BackdropLook> Backdrop(std::string_view skybox, std::string_view environment) const;
    const std::vector<BackdropLook>& Backdrops() const { return backdrops_; }

private:
    std::map<std::string, Engine::Color, std::less<>> colors_;
    std::map<std::string, BodyPart, std::less<>> kinds_;
    std::map<std::string, BaseLook, std::less<>> bases_;
    std::vector<BackdropLook> backdrops_;
    mutable std::map<std::string, GarmentLook, std::less<>> cache_;
};

} // namespace FashionDuel::Play

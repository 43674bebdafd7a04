#include "platform/engine/Application.h"
#include "play/Looks.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using FashionDuel::Play::BodyPart;
using FashionDuel::Play::Looks;

namespace {
Engine::Color Hex(const char* hex)
{
    return *Looks::ParseColor(hex);
}
} // namespace

TEST(PlayLooks, GarmentNamesGiveTheirPartColourAndCut)
{
    Engine::Application app;
    const Looks looks = Looks::Load(app.Content());
    struct Case
    {
        const char* name;
        BodyPart part;
        const char* color;
        char grade;
    };
    const Case cases[] = {
        {"top_ivory_silk_blouse_a", BodyPart::Torso, "#fffbef", 'a'},
        {"bottom_navy_pencil_skirt_a", BodyPart::Legs, "#1f2a4d", 'a'},
        {"bottom_ripped_denim_shorts_g", BodyPart::Legs, "#3b5b92", 'g'},
        {"dress_crimson_satin_mermaid_gown_a", BodyPart::Gown, "#b3122e", 'a'},
        {"acc_pearl_choker_b", BodyPart::Neck, "#f3eee4", 'b'},
        {"shoes_black_kitten_heels_c", BodyPart::Feet, "#1b1b1f", 'c'},
        {"hair_sleek_low_bun_a", BodyPart::Head, nullptr, 'a'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(looks.IsGarment(c.name));
        const auto look = looks.Garment(c.name);
        EXPECT_EQ(look.part, c.part);
        EXPECT_EQ(look.grade, c.grade);
        EXPECT_EQ(look.colored, c.color != nullptr);
        if (c.color) {
            EXPECT_EQ(look.color, Hex(c.color));
        }
    }

    // The second colour word is the trim; the cut follows the words.
    const auto blouse = looks.Garment("top_ivory_silk_blouse_a");
    ASSERT_TRUE(blouse.accent.has_value());
    EXPECT_EQ(*blouse.accent, Hex("#f5e6d3"));
    EXPECT_TRUE(blouse.longSleeves);
    const auto pencil = looks.Garment("bottom_navy_pencil_skirt_a");
    EXPECT_TRUE(pencil.skirt);
    EXPECT_FALSE(pencil.flared);
    const auto shorts = looks.Garment("bottom_ripped_denim_shorts_g");
    EXPECT_FALSE(shorts.skirt);
    EXPECT_LT(shorts.length, pencil.length);
    EXPECT_TRUE(looks.Garment("hair_sleek_low_bun_a").bun);
    EXPECT_TRUE(looks.Garment("shoes_black_kitten_heels_c").heel);
    EXPECT_FALSE(looks.Garment("dress_black_velvet_column_gown_b").flared);

    // Scene objects that are not garments.
    for (const char* name : {"hand_item_bouquet", "Model", "OptionA", "top", "Bases"})
        EXPECT_FALSE(looks.IsGarment(name)) << name;
}

TEST(PlayLooks, BasesAndBackdropsComeFromTheContent)
{
    Engine::Application app;
    const Looks looks = Looks::Load(app.Content());
    EXPECT_EQ(looks.Base("base_00_ava").displayName, "Ava");
    EXPECT_EQ(looks.Base("base_00_ava").skin, Hex("#c68642"));
    const auto sunset = looks.Backdrop("sky_sunset", "");
    ASSERT_TRUE(sunset.has_value());
    EXPECT_EQ(sunset->sky, Hex("#f7a76c"));
    // Found by its environment when the sky is not set.
    const auto ballroom = looks.Backdrop("", "env_crystal_ballroom");
    ASSERT_TRUE(ballroom.has_value());
    EXPECT_EQ(ballroom->name, "sky_starry_dome");
    EXPECT_FALSE(looks.Backdrop("sky_unknown", "env_unknown").has_value());
}

TEST(PlayLooks, MissingOrBrokenTablesLeaveNeutralDefaults)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "Gameplay");
    std::ofstream(dir / "Gameplay" / "Garments.json") << "{ not json";
    Engine::ContentPack pack(dir.Path());
    const Looks looks = Looks::Load(pack);
    EXPECT_FALSE(looks.IsGarment("top_ivory_silk_blouse_a"));
    EXPECT_FALSE(looks.Garment("top_ivory_silk_blouse_a").colored);
    EXPECT_EQ(looks.Base("base_00_ava").displayName, "");
    EXPECT_TRUE(looks.Backdrops().empty());
}

TEST(PlayLooks, ParsesHexColours)
{
    EXPECT_EQ(Looks::ParseColor("#ff0000"), (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(Looks::ParseColor("#00FF0080")->a, 128.0f / 255.0f);
    for (const char* bad : {"", "ff0000", "#ff00", "#gg0000", "#ff00000", "red"})
        EXPECT_FALSE(Looks::ParseColor(bad)) << bad;
}

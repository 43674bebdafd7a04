/*
 * Samples PoseAt at chosen points of the cycle, for each state listed in the preview's animator
 * file and for five fixed names, to show that poses move, repeat and differ by family.
 */
#include "play/PreviewPose.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using FashionDuel::Play::PoseAt;

namespace FashionDuel::Play {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// PreviewPose.
void PrintTo(const PreviewPose& p, std::ostream* os)
{
    *os << "{sway " << p.sway << ", lift " << p.lift << ", stride " << p.stride << ", arms " << p.armLeft << "/"
        << p.armRight << ", turn " << p.turn << ", tilt " << p.tilt << "}";
}
} // namespace FashionDuel::Play

TEST(PlayPreviewPose, EveryStateOfThePreviewMovesOverItsCycleAndTheFamiliesLookApart)
{
    const auto file = std::filesystem::path(FD_CONTENT_DIR) / "Animators" / "Preview.json";
    const auto controller = nlohmann::json::parse(std::ifstream(file));
    ASSERT_FALSE(controller["states"].empty()) << file;
    for (const auto& state : controller["states"]) {
        const std::string name = state["name"];
        EXPECT_NE(PoseAt(name, 0.1f), PoseAt(name, 0.35f)) << name << " stands still";
        // 0.25 and 1.25 are exact in binary, so taking off the whole cycle leaves no rounding.
        EXPECT_EQ(PoseAt(name, 0.25f), PoseAt(name, 1.25f)) << name << ": one cycle ends where the next begins";
    }
    // At the same moment a walk, a pose, a dance and the greeting are different figures.
    const char* const families[] = {"Catwalk_Classic", "Pose_Peace", "Dance_Vogue", "Armature_hi_start", "Idle"};
    for (const char* a : families)
        for (const char* b : families)
            if (a != b) {
                EXPECT_NE(PoseAt(a, 0.2f), PoseAt(b, 0.2f)) << a << " looks like " << b;
            }
}

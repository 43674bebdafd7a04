/*
 * Gathers a snapshot of the running application as text lines and paints them on a dark panel over
 * the frame. Lines reads the application, scene, camera, level and journal afresh at each call and
 * keeps nothing, so it also works with no painter. Draw asks it for the lines and sizes the panel
 * by how many came back.
 */
#include "play/window/Overlay.h"

#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/VirtualCamera.h"
#include "play/window/Art.h"
#include "play/window/Painter.h"
#include "play/window/TextCache.h"

#include <fmt/format.h>

namespace FashionDuel::Play {

namespace {
constexpr std::size_t kJournalLines = 8;
constexpr std::size_t kLineLength = 58;

std::string Shorten(std::string s)
{
    // The three dots count towards the limit: a 60-character line becomes its first 55 characters
    // plus the dots, 58 in all.
    if (s.size() > kLineLength) s = s.substr(0, kLineLength - 3) + "...";
    return s;
}
} // namespace

std::vector<std::string> Overlay::Lines(const FrameStats& stats)
{
    auto& app = Engine::Application::Current();
    std::vector<std::string> lines;
    lines.push_back(fmt::format("frame {:.1f} ms  cpu {:.2f} ms (draw {:.2f})", stats.frameMs, stats.cpuMs,
                                stats.drawMs));
    const Engine::Scene* scene = app.Scenes().GetActiveScene();
    std::string camera = "none";
    // The name stays "none" both when the scene has no brain and when the brain has no live
    // camera.
    if (auto* brain = Engine::FindFirst<Engine::CameraBrain>())
        if (auto* live = brain->ActiveVirtualCamera()) camera = live->gameObject().name();
    lines.push_back(fmt::format("time scale {:.2f}  scene {}  camera {}", app.Time().timeScale(),
                                scene ? scene->name : "none", camera));
    // Without a GameManager a shorter line takes this one's place, so the journal heading is the
    // fourth line either way.
    if (const GameManager* gm = GameManager::Instance())
        lines.push_back(fmt::format("level {}  isStarted {}  dressIndex {}  frame {}",
                                    GameConstants::Instance().selectedLevel + 1, gm->isStarted,
                                    gm->dressIndex, app.Time().frameCount()));
    else
        lines.push_back(fmt::format("no level  frame {}", app.Time().frameCount()));
    lines.push_back(fmt::format("journal ({} calls):", app.Journal().TotalRecorded()));
    for (const auto& entry : app.Journal().RecentCalls(kJournalLines))
        lines.push_back(Shorten(fmt::format("{}.{} {}", entry.sdk, entry.call, entry.args)));
    return lines;
}

void Overlay::Draw(Painter& p, TextCache& text, const FrameStats& stats) const
{
    if (!visible) return;
    const auto lines = Lines(stats);
    constexpr float kLine = 34, kSize = 26, kMargin = 16;
    const float width = p.viewport().screen.x - 2 * kMargin;
    // One row per line plus a margin above and below: 12 lines give 12 * 34 + 32 = 440.
    const float height = kLine * static_cast<float>(lines.size()) + 2 * kMargin;
    p.RoundRect({kMargin, kMargin, width, height}, 18, Hex(0x000000, 0.72f));
    TextStyle style{Face::Mono, Engine::TextAnchor::MiddleLeft, false, false};
    // The first three lines (timing, scene, level) are green and the journal white, so this test
    // depends on the order in which Lines adds them.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text.Draw(p, lines[i],
                  {2 * kMargin, 2 * kMargin + kLine * static_cast<float>(i), width - 2 * kMargin, kLine},
                  kSize, i < 3 ? Hex(0x9cff9c) : Hex(0xffffff), style);
    p.Flush();
}

} // namespace FashionDuel::Play

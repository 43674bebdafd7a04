#pragma once

#include "DataDir.h"
#include "Bot.h"
#include "LevelReport.h"
#include "SimCommand.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace Engine {
class SqliteStore;
}
namespace Sandbox {
class SandboxAndroidBridge;
}

namespace FashionDuel {

/// One run of the game as `sim` and `play --autoplay` share it: the device store of the
/// data directory, the journal, the sandbox partners and the game's scenes, stepped frame
/// by frame with a bot's taps, with one record per finished level.
class SimSession
{
public:
    /// Null, with the reason in `error`, when the data directory, store or journal cannot be used.
    static std::unique_ptr<SimSession> Start(const SimOptions& options, Engine::Clock::Mode clock, std::string& error);
    ~SimSession();
    /// Closes the device store (synced, its log folded or kept as at any close), for a
    /// process that ends right after Finish() without taking the session apart.
    void CloseStore();

    Engine::Application& app() { return *app_; }
    const SimOptions& options() const { return options_; }
    /// Null for a person at the window.
    Bot* bot() { return bot_.get(); }

    /// Applies the bot's taps, runs one frame and notes finished levels; writes their lines to `out`.
    void Step(std::ostream& out);
    /// Where the bot's taps go: by default straight to the UI under each point. The window
    /// sends them through its own clicks, so that they land where the buttons are drawn.
    void RouteTaps(std::function<void(Engine::Vec2)> route) { route_ = std::move(route); }
    /// The requested levels were advanced, or the frame count is used up, or the app quit.
    bool Done() const;
    int levelsPlayed() const { return levelsPlayed_; }

    /// Writes the closing summary; by default `sim`'s.
    using SummaryWriter = std::function<void(const SimReport&, std::ostream&)>;
    /// Quits (the last frame saves), flushes store and journal, writes the summary, then
    /// to `err` a line when the device log got warnings or errors (unless they were shown).
    /// The command's exit code; a failure's reason goes to `err`.
    int Finish(std::ostream& out, std::ostream& err, double cpuSeconds, const SummaryWriter& summary = {});

private:
    SimSession() = default;
    void Write(const LevelRecord& record, std::ostream& out);
    bool AtStartScreen() const;
    void WriteDeviceLogNote(std::ostream& err) const;

    // Held for the whole session and given up last, after the store has closed.
    std::unique_ptr<DataDirLock> dataLock_;
    SimOptions options_;
    std::unique_ptr<Engine::Application> app_;
    std::shared_ptr<Sandbox::SandboxAndroidBridge> android_;
    Engine::SqliteStore* store_ = nullptr;
    std::unique_ptr<Bot> bot_;
    std::function<void(Engine::Vec2)> route_;
    std::unique_ptr<LevelReporter> reporter_;
    int levelsPlayed_ = 0;
    std::int64_t framesLeft_ = 0;
};

} // namespace FashionDuel

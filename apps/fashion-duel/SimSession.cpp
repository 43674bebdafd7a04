#include "SimSession.h"

#include "Commands.h"
#include "DataDir.h"
#include "game/core/GameConstants.h"
#include "game/core/GameplayScene.h"
#include "monetization/sdk/MonetizationInitializeOnLoad.h"
#include "platform/sandbox/SandboxScenario.h"
#include "platform/engine/Input.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UiHit.h"
#include "platform/sandbox/SandboxAdmob.h"
#include "platform/sandbox/SandboxAndroidBridge.h"
#include "platform/sandbox/SandboxMaxSdk.h"
#include "platform/sandbox/SandboxPartners.h"
#include "play/AdViews.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

namespace FashionDuel {

namespace {
/// The boot and the quiet second of `--levels 0`.
constexpr double kIdleSeconds = 1.0;
/// A level that takes longer than this (in simulated seconds) is stuck: the run stops.
constexpr double kLevelTimeout = 600.0;

/// The folder holds a pack: at least the scene layout every run reads first.
bool CheckContentDir(const Engine::ContentPack& content, bool fromOption, std::string& error)
{
    // Say which setting chose the folder, so that the fix is plain.
    std::string what = "the content folder ";
    if (fromOption) {
        what = "--content-dir ";
    } else if (const char* env = std::getenv(Engine::ContentPack::kRootVariable); env && *env) {
        what = std::string(Engine::ContentPack::kRootVariable) + "=";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(content.Root(), ec)) {
        error = fmt::format("{}{}: no such folder", what, content.Root().string());
        return false;
    }
    if (!content.Exists("Gameplay/Scene")) {
        error = fmt::format("{}{}: not a content folder (it has no Gameplay/Scene.json)", what, content.Root().string());
        return false;
    }
    return true;
}
/// Journal lines kept in memory: the window's overlay shows the last few; the file has them all.
constexpr std::size_t kKeptJournalLines = 32;

/// The journal would be written over one of the files the game keeps in `dataDir` (the
/// store, its log and index files, the device log): the same file by any path or link.
std::optional<std::filesystem::path> DataFileAt(const std::filesystem::path& journal, const std::filesystem::path& dataDir)
{
    const std::string store = Engine::SqliteStore::kFileName;
    for (const std::string& name : {store, store + "-wal", store + "-shm", std::string("device.log"),
                                   std::string("device.log.1"), std::string(DataDirLock::kLockFileName)}) {
        const auto file = dataDir / name;
        std::error_code sameError, journalError, fileError;
        if (std::filesystem::equivalent(journal, file, sameError) && !sameError) return file;
        const auto a = std::filesystem::weakly_canonical(journal, journalError);
        const auto b = std::filesystem::weakly_canonical(file, fileError);
        if (!journalError && !fileError && a == b) return file;
    }
    return std::nullopt;
}
} // namespace

std::unique_ptr<SimSession> SimSession::Start(const SimOptions& options, Engine::Clock::Mode clock, std::string& error)
{
    const Engine::ContentPack content(options.contentDir.empty() ? Engine::ContentPack::DefaultRoot()
                                                                 : options.contentDir);
    if (!CheckContentDir(content, !options.contentDir.empty(), error)) return nullptr;
    auto dataDir = ResolveDataDir(options.dataDir, error);
    if (!dataDir) return nullptr;
    // Two games on one folder would each overwrite the other's progress.
    auto dataLock = DataDirLock::Acquire(*dataDir, error);
    if (!dataLock) return nullptr;
    // Opening the journal empties its file: never one the game keeps its progress in.
    if (!options.journal.empty()) {
        if (auto file = DataFileAt(options.journal, *dataDir)) {
            error = fmt::format("--journal {}: that is the game's own {}; choose another file",
                                options.journal.string(), file->string());
            return nullptr;
        }
    }
    auto store = Engine::SqliteStore::Open(*dataDir / Engine::SqliteStore::kFileName, error);
    if (!store) return nullptr;
    auto scenario = Sandbox::Scenario::Load(options.sandboxFile, options.remoteFile, options.seed, error);
    if (!scenario) return nullptr;

    std::unique_ptr<SimSession> session(new SimSession());
    session->dataLock_ = std::move(dataLock);
    session->options_ = options;
    Engine::Application::Options appOptions;
    appOptions.clockMode = clock;
    appOptions.seed = options.seed;
    // The console is the device's log: it goes to the data folder's log, the terminal only when asked.
    appOptions.echoLog = options.verbose;
    appOptions.contentDir = content.Root();
    session->app_ = std::make_unique<Engine::Application>(appOptions);
    Engine::Application& app = *session->app_;
    session->store_ = store.get();
    app.SetStore(std::move(store));
    app.Journal().KeepEntries(kKeptJournalLines);
    if (!options.journal.empty() && !app.Journal().Open(options.journal, error)) return nullptr;
    Sandbox::SetCurrentScenario(std::move(*scenario));
    try {
        session->android_ = Sandbox::InstallAll(*dataDir, options.verbose);
    } catch (const Sandbox::ScenarioError& e) {
        error = options.sandboxFile.string() + ": " + e.what();
        return nullptr;
    }
    app.Logger().AddSink([android = session->android_](const Engine::LogLine& line) {
        using Level = Sandbox::SandboxAndroidBridge::Level;
        const Level level = line.level == Engine::LogLevel::Error     ? Level::Error
                            : line.level == Engine::LogLevel::Warning ? Level::Warning
                                                                      : Level::Info;
        android->WriteDeviceLog(level, line.text, "Engine");
    });
    session->bot_ = Bot::Create(options.bot, options.seed);
    if (session->bot_) {
        session->bot_->SetReactionScale(options.reactionScale);
        session->bot_->SetTakesOffers(options.takesOffers);
    }
    // Behind a full-screen ad the bot's own next press is one of the moments a paused frame
    // skips to. The application goes before the bot.
    if (Bot* bot = session->bot_.get())
        app.AddDeviceTick(Engine::Application::Phase::Input, {}, [bot] { return bot->NextActionAt(); });
    session->reporter_ = std::make_unique<LevelReporter>(app);

    // The launch as the platform runs it: the SDK's code-load step, the first scene, then
    // the SDK's after-first-scene step.
    RegisterGameScenes(app.Scenes());
    Monetization::Runtime::Sdk::MonetizationInitializeOnLoad::Activate();
    app.Scenes().LoadNow("Splash");
    Monetization::Runtime::Sdk::MonetizationInitializeOnLoad::OnGameInitialized();
    session->framesLeft_ = options.frames ? *options.frames - 1 : -1;
    return session;
}

SimSession::~SimSession()
{
    // The reporter listens to the application's scenes; it goes first.
    reporter_.reset();
    app_.reset();
}

void SimSession::CloseStore()
{
    store_ = nullptr;
    app_->SetStore(nullptr);
}

void SimSession::Step(std::ostream& out)
{
    Engine::Application& app = *app_;
    // The privacy panel and the consent form come before any level, even with --levels 0.
    if (bot_)
        for (auto tap : bot_->Decide(app, options_.levels > 0)) {
            // A tap on a banner or MREC is the ad's, as a person's is: the game never sees it.
            const Engine::Screen& screen = Engine::Screen::Get();
            if (Play::OnAdView(
                    Play::VisibleAdViews({static_cast<float>(screen.width), static_cast<float>(screen.height)}), tap))
                continue;
            // A finger on the screen, for what counts touches (the first one disarms the app-open ad).
            Engine::Input::Get().InjectTouch();
            if (route_) route_(tap);
            else Engine::UiHit::Tap(tap);
        }
    app.Step();
    if (framesLeft_ > 0) --framesLeft_;
    // --levels 0: one quiet second from the moment the start screen is up.
    if (!options_.frames && options_.levels == 0 && framesLeft_ < 0 && AtStartScreen())
        framesLeft_ = std::llround(kIdleSeconds / app.Time().Step());
    reporter_->Observe();
    for (auto& record : reporter_->TakeFinished()) Write(record, out);
}

void SimSession::Write(const LevelRecord& record, std::ostream& out)
{
    // A level counts once progress moved on; a restart or rematch plays it again.
    if (GameConstants::Instance().selectedLevel > record.level) ++levelsPlayed_;
    if (options_.format == SimFormat::Jsonl) out << record.ToJson().dump() << '\n';
    else out << record.ToText() << '\n';
    out.flush();
}

void SimSession::WriteDeviceLogNote(std::ostream& err) const
{
    if (options_.verbose || !android_) return;
    const auto counts = android_->DeviceLogCounts();
    if (counts.errors == 0 && counts.warnings == 0) return;
    const auto file = android_->DeviceLogFile();
    err << fmt::format("device log: {} error{} and {} warning{}{} (--verbose shows them as they come)\n",
                       counts.errors, counts.errors == 1 ? "" : "s", counts.warnings,
                       counts.warnings == 1 ? "" : "s", file.empty() ? std::string() : ", in " + file.string());
}

bool SimSession::AtStartScreen() const
{
    const auto* scene = app_->Scenes().GetActiveScene();
    return scene && scene->name == "Gameplay";
}

bool SimSession::Done() const
{
    if (app_->hasQuit() || app_->quitRequested()) return true;
    // Broken content stops the run: playing on would only time out without the piece.
    if (!app_->Content().Problems().empty()) return true;
    if (options_.frames) return framesLeft_ <= 0;
    if (options_.levels == 0) return framesLeft_ == 0 || app_->Time().realtime() > kLevelTimeout;
    if (levelsPlayed_ >= options_.levels) return true;
    // A bot that cannot move on would otherwise spin for ever.
    return app_->Time().realtime() > kLevelTimeout * (levelsPlayed_ + 1);
}

namespace {

/// The shows each sandbox network refused, named as the revenue records name format and network.
void AddShowFailures(AdTally& ads)
{
    static constexpr std::array<std::string_view, Sandbox::kAdKinds.size()> kFormats{"Interstitial", "Rewarded", "AppOpen", "Banner",
                                                                         "MRec"};
    auto add = [&](const Sandbox::AdNetworkSim& sim, const std::string& network) {
        for (const auto kind : Sandbox::kAdKinds)
            if (const int n = sim.ShowFailures(kind); n > 0)
                ads.showFailures[std::string(kFormats[static_cast<std::size_t>(kind)])][network] += n;
    };
    if (auto* max = dynamic_cast<Sandbox::SandboxMaxSdk*>(&Partners::Get<Partners::IMaxSdk>())) add(max->sim(), "AppLovin");
    if (auto* admob = dynamic_cast<Sandbox::SandboxAdmob*>(&Partners::Get<Partners::IGoogleMobileAds>()))
        add(admob->sim(), "Admob");
}

} // namespace

int SimSession::Finish(std::ostream& out, std::ostream& err, double cpuSeconds, const SummaryWriter& summary)
{
    Engine::Application& app = *app_;
    const auto& problems = app.Content().Problems();
    const bool stuck = options_.levels > 0 && !options_.frames && levelsPlayed_ < options_.levels && !app.hasQuit() &&
                       problems.empty();
    const bool stuckBooting = options_.levels == 0 && !options_.frames && framesLeft_ < 0 && !app.hasQuit() &&
                              problems.empty();
    // The last frame delivers the quit notices, where the game saves.
    app.Quit();
    app.Step();
    SimReport report;
    report.levelsPlayed = levelsPlayed_;
    report.frames = app.Time().frameCount();
    report.simulatedSeconds = app.Time().realtime();
    report.cpuSeconds = cpuSeconds;
    report.ads = reporter_->AdsSoFar();
    AddShowFailures(report.ads);
    store_->Save();
    if (!store_->lastError().empty()) return Fail(err, "sim", store_->lastError());
    if (!options_.journal.empty() && !app.Journal().Close())
        return Fail(err, "sim", "the journal file " + options_.journal.string() + " could not be written completely");
    if (summary) summary(report, out);
    else WriteSimSummary(options_, report, out);
    WriteDeviceLogNote(err);
    if (!problems.empty()) return Fail(err, "sim", problems.front());
    if (stuckBooting)
        return Fail(err, "sim", fmt::format("the {} bot did not reach the start screen", options_.bot));
    if (stuck)
        return Fail(err, "sim",
                    fmt::format("the {} bot got stuck after {} of {} levels", options_.bot, levelsPlayed_, options_.levels));
    return kExitSuccess;
}

} // namespace FashionDuel

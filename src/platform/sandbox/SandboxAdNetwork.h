#pragma once

#include "platform/engine/Journal.h"
#include "platform/engine/Object.h"
#include "platform/sandbox/SandboxAdKnobs.h"
#include "platform/sandbox/SandboxAdThread.h"

#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Sandbox {

/// The names the bot, the window and tests find a full-screen ad overlay by. The overlay
/// is a scene object kept across scenes for the ad's duration:
///
///   MAXFullscreenAd | AdMobFullscreenAd   full-screen Image (dark) + Button (modal)
///     AdLabel        Text: network, format and serving network ("MAX Rewarded - AppLovin")
///     AdCountdown    Text: "Reward in 12" counting down to "Reward earned" (rewarded),
///                    "Close in 3" until the close button works (interstitial, app-open)
///     AdCloseButton  Image + Button (interactable once the ad may be closed) + Text "X"
///
/// Pressing AdCloseButton (`Engine::Button::Press`, a tap, or the bot) closes the ad; a
/// rewarded video closed before its countdown ends forfeits the reward. The sandboxes never
/// touch the game's time scale or audio. From its display to its close the ad covers the
/// game as a device's ad activity does: the engine is told it lost focus and is paused (no
/// game frame runs; the overlay's countdown and close button go on), and told again after.
struct AdOverlayNames
{
    static constexpr std::string_view kMax = "MAXFullscreenAd";
    static constexpr std::string_view kAdmob = "AdMobFullscreenAd";
    static constexpr std::string_view kLabel = "AdLabel";
    static constexpr std::string_view kCountdown = "AdCountdown";
    static constexpr std::string_view kCloseButton = "AdCloseButton";
};

/// What an overlay shows, read from its scene object, for drawing without engine detail.
struct AdOverlayView
{
    std::string label;
    std::string countdown;
    bool closeInteractable = false;
};
/// Null when `overlay` is not an ad overlay.
std::optional<AdOverlayView> DescribeAdOverlay(const Engine::GameObject& overlay);
/// The full-screen ad on screen now (either network's), or null.
Engine::GameObject* VisibleAdOverlay();

/// The state of the full-screen ad on screen, for the bot: what it is and where its
/// countdown stands (updated each frame).
struct AdOverlayState
{
    std::string network; // "MAX" or "AdMob"
    AdKind kind = AdKind::Interstitial;
    bool closeInteractable = false;
    bool rewardEarned = false;
    /// Rewarded: seconds until the reward; others: until the close button works.
    double secondsLeft = 0;
};
std::optional<AdOverlayState> VisibleAdState();

/// What a full-screen show reports, called on the SDK's thread (or the main thread when
/// the SDK delivers there).
struct ShowSink
{
    std::function<void()> displayed;
    std::function<void(double revenue)> paid;
    std::function<void()> clicked;
    std::function<void()> reward;
    std::function<void()> hidden;
};

enum class LoadOutcome
{
    Filled,
    NoFill,
    Offline,
};

/// Why a show did not start.
enum class ShowRefusal
{
    None,
    AnotherAdShowing,
    ShowFailed,
};

/// What a banner or MREC view reports, on the SDK's thread.
struct ViewSink
{
    std::function<void()> loaded;
    std::function<void(bool offline)> loadFailed;
    std::function<void(double revenue)> paid;
    std::function<void()> clicked;
};

/// One banner or MREC view; its state is guarded by the owning AdNetworkSim.
struct AdViewSim
{
    AdKind kind = AdKind::Banner;
    std::string adUnitId;
    ViewSink sink;
    bool visible = false;
    bool loaded = false;
    bool loading = false;
    bool destroyed = false;
    /// Test ads: every load fills.
    bool alwaysFill = false;
    bool autoRefresh = true;
    bool paidForCreative = false;
    double nextRefreshAt = 0;
    std::uint64_t loadGeneration = 0;
    /// visible, loaded, loading and autoRefresh as one word, stored under the lock at each
    /// change: read each frame without it.
    std::atomic<std::uint8_t> flags = kAutoRefreshFlag;
    static constexpr std::uint8_t kVisibleFlag = 1, kLoadedFlag = 2, kLoadingFlag = 4, kAutoRefreshFlag = 8;
};

/// The part both ad sandboxes share: knobs, the seeded stream, the SDK thread, load
/// outcomes, the full-screen overlay with its countdown and faults, and banner views with
/// auto-refresh. Main thread unless said otherwise.
class AdNetworkSim : public std::enable_shared_from_this<AdNetworkSim>
{
public:
    /// `sdk` is the journal's name ("MAX" / "AdMob"); `overlayName` one of AdOverlayNames.
    static std::shared_ptr<AdNetworkSim> Create(std::string sdk, std::string overlayName, AdNetworkKnobs knobs);
    explicit AdNetworkSim(std::string sdk, std::string overlayName, AdNetworkKnobs knobs); // use Create
    ~AdNetworkSim();

    const AdNetworkKnobs& knobs() const { return knobs_; }
    AdThread& thread() { return *thread_; }
    const std::string& sdk() const { return sdk_; }

    /// Any thread: journals `call` under this SDK.
    void Journal(std::string_view call, nlohmann::ordered_json args) const;
    /// The same, building no object: for the calls and callbacks of every ad.
    void Journal(std::string_view call) const { JournalFields(call, {}); }
    void JournalFields(std::string_view call, std::initializer_list<Engine::Journal::Field> args) const;

    // Draws from the sandbox's own stream (any thread).
    double Uniform(double low, double high);
    bool Chance(double rate);
    std::size_t Pick(std::size_t count);
    double Latency(double base);
    double Revenue(AdKind kind);

    /// How a load started now ends; `testAd` loads fill unless offline.
    LoadOutcome DecideLoad(AdKind kind, bool testAd = false);
    static bool Offline();

    /// Starts a full-screen show; on None the overlay is up and `sink` will hear of it.
    ShowRefusal StartShow(AdKind kind, std::string label, ShowSink sink);
    /// Shows of this format refused so far (another ad up, a drawn failure): each one reached
    /// the SDK as a failed show.
    int ShowFailures(AdKind kind) const { return showFailures_[static_cast<std::size_t>(kind)].load(); }
    bool FullScreenUp() const;
    /// Presses nothing: closes the current ad as its close button would, if it may.
    Engine::GameObject* Overlay() const;

    // Banner and MREC views.
    std::shared_ptr<AdViewSim> NewView(AdKind kind, std::string adUnitId, ViewSink sink);
    void LoadView(const std::shared_ptr<AdViewSim>& view);
    void SetViewVisible(const std::shared_ptr<AdViewSim>& view, bool visible);
    void SetViewAutoRefresh(const std::shared_ptr<AdViewSim>& view, bool on);
    void DestroyView(const std::shared_ptr<AdViewSim>& view);
    /// What a view shows, without the lock (read each frame: no copy of its sink).
    struct ViewFlags
    {
        bool visible = false;
        bool loaded = false;
        bool loading = false;
        bool autoRefresh = false;
    };
    ViewFlags ViewState(const std::shared_ptr<AdViewSim>& view) const;

    /// Tears down: no callback runs after it; joins the thread.
    void Stop();

    mutable std::mutex mutex;
    /// Main thread, before the first frame: `hook` runs after the sandbox's own frame work in
    /// each frame where `due` (asked first, each frame, with nothing locked) says it has
    /// something to do.
    void SetFrameHook(std::function<void(double now)> hook, std::function<bool()> due);

private:
    struct Show;
    ShowRefusal TryShow(AdKind kind, std::string label, ShowSink sink);
    void OnFrame(double now);
    void Close(bool byViewer);
    void DeliverReward(Show& show);
    void BackgroundSpell();
    /// Takes the game's focus and pauses it while the ad is up, as a device's ad activity does.
    void Cover(bool covered);
    /// When OnFrame next has something to do (real time; infinity for nothing).
    double NextFrameWork() const;
    /// Under `mutex`: `view`'s state changed, so the next frame looks at the views again.
    void ViewsChanged(AdViewSim& view);

    std::string sdk_;
    std::string overlayName_;
    std::array<std::atomic<int>, kAdKinds.size()> showFailures_{};
    AdNetworkKnobs knobs_;
    std::mt19937_64 random_;
    std::shared_ptr<AdThread> thread_;
    std::unique_ptr<Show> show_;
    std::vector<std::weak_ptr<AdViewSim>> views_;
    /// No view can be due for a refresh before this; any change to a view's state (under
    /// `mutex`) lowers it so the next frame looks again.
    std::atomic<double> viewsDueAt_ = 0;
    /// What the frame tick reads before it locks this object: OnFrame has no work before
    /// `from` (negative infinity: each frame) unless the hook is due.
    struct FrameGate
    {
        std::atomic<double> from = -std::numeric_limits<double>::infinity();
        std::function<bool()> hookDue; // main thread
    };
    std::shared_ptr<FrameGate> frameGate_ = std::make_shared<FrameGate>();
    std::function<void(double now)> frameHook_;
    bool stopped_ = false;
    double backgroundUntil_ = -1;
    bool covering_ = false;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

} // namespace Sandbox

#pragma once

#include "platform/partners/AndroidBridge.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Sandbox {

/// Our simulated Android: a table of Java classes (static methods, static fields and
/// instance methods) with the ones the system calls defined out of the box:
/// - `com.vorn.utils.Logger`: "logMessage", "logWarning", "logError" write the line to the
///   device log at information, warning and error level;
/// - the engine's player class: "currentActivity";
/// - `android.widget.Toast`: "makeText" (activity, text, duration) and "show"; as on a
///   device, a toast can only be made on the UI thread (elsewhere makeText throws);
/// - the activity: "runOnUiThread" (RunOnUiThread), "getApplicationContext", "startActivity"
///   (journalled with the intent's action); the context's "getSystemService";
///   `android.content.Intent` "<init>" (action), the constructor as a static;
/// - `com.vorn.utils.DeviceInfo`: "getAdvertisingId" (activity) answers the device's
///   advertising id, or throws as the Java side does when the id cannot be had.
/// Every call a simulated class serves goes to the partner journal as sdk "Android", with
/// the method as call and the class and arguments by name. Later partners define their
/// classes with `DefineStatic`, `DefineField` and `DefineMethod`. Any thread.
///
/// The UI thread is a thread of its own, run deterministically in virtual time: what was
/// posted to it is handed over at the start of the next frame, and the main thread waits
/// until it is done (an exception it throws is journalled as "uiThreadThrew" and goes no
/// further). Without an application frame loop, `RunUiThread` does the same by hand.
class SandboxAndroidBridge : public Partners::IAndroidBridge
{
public:
    using Value = Partners::AndroidValue;
    using Args = std::span<const Value>;
    using StaticMethod = std::function<Value(Args)>;
    using StaticField = std::function<Value()>;
    using Method = std::function<Value(const Partners::AndroidObject& self, Args)>;

    enum class Level
    {
        Info,
        Warning,
        Error
    };
    struct DeviceLogLine
    {
        Level level;
        std::string text;
    };

    struct Options
    {
        /// Where the device log file "device.log" goes; empty keeps the log in memory only.
        /// It grows across launches up to kLogRotateBytes, then becomes "device.log.1"
        /// (replacing the one before) and a new "device.log" starts.
        std::filesystem::path logDirectory;
        /// Echo device log lines to stderr.
        bool echo = false;
        /// What "getAdvertisingId" answers; empty makes it throw (no play services).
        std::string advertisingId = "7c1e5a2d-94b3-4f08-b6d1-3a9e0c52f7b4";
    };

    static constexpr std::string_view kLoggerClass = "com.vorn.utils.Logger";
    static constexpr std::string_view kToastClass = "android.widget.Toast";
    static constexpr std::string_view kDeviceInfoClass = "com.vorn.utils.DeviceInfo";
    static constexpr std::string_view kActivityClass = "android.app.Activity";
    static constexpr std::string_view kContextClass = "android.content.Context";
    static constexpr std::string_view kIntentClass = "android.content.Intent";
    static constexpr std::size_t kKeptLines = 4096;
    static constexpr std::string_view kLogFileName = "device.log";
    static constexpr std::string_view kPreviousLogFileName = "device.log.1";
    /// The device log on disk stays below twice this: the file and the one before.
    static constexpr std::uintmax_t kLogRotateBytes = 48 * 1024;

    SandboxAndroidBridge();
    explicit SandboxAndroidBridge(Options options);
    ~SandboxAndroidBridge() override;

    Value CallStatic(std::string_view className, std::string_view method, Args args) override;
    Value GetStatic(std::string_view className, std::string_view field) override;
    Value Call(const Partners::AndroidObject& object, std::string_view method, Args args) override;
    void Release(const Partners::AndroidObject& object) override;
    void RunOnUiThread(const Partners::AndroidObject& activity, std::function<void()> action) override;

    /// Runs what was posted to the UI thread so far, on that thread, and waits for it.
    void RunUiThread();
    /// Posted to the UI thread and not yet run.
    std::size_t PendingOnUiThread() const;

    void DefineStatic(std::string className, std::string method, StaticMethod body);
    void DefineField(std::string className, std::string field, StaticField read);
    void DefineMethod(std::string className, std::string method, Method body);
    /// A new live Java object, for the bodies of simulated methods.
    Partners::AndroidObject NewObject(std::string className);

    /// Writes one line to the device log, as the platform's log does, under `tag` (the SDK's
    /// native logger writes under "Logger", the engine's console under "Engine").
    void WriteDeviceLog(Level level, std::string_view text, std::string_view tag = "Logger");
    struct LogCounts
    {
        std::size_t warnings = 0;
        std::size_t errors = 0;
    };
    /// Warning and error lines written to the device log since the bridge was made.
    LogCounts DeviceLogCounts() const;
    /// The device log file; empty when the log is kept in memory only.
    std::filesystem::path DeviceLogFile() const;
    /// The most recent device log lines, oldest first.
    std::vector<DeviceLogLine> DeviceLog() const;
    /// Java objects handed out and not yet released.
    std::size_t LiveObjectCount() const;

    /// The one string argument of a call, or AndroidException.
    static const std::string& StringArg(Args args, std::size_t index, std::string_view what);

private:
    using Key = std::pair<std::string, std::string>;
    /// Orders keys as the pair does, and finds one by views, so a call builds no strings.
    struct KeyLess
    {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            // One comparison of the class names (which share a long prefix), not two.
            if (const int byClass = std::string_view(a.first).compare(b.first); byClass != 0) return byClass < 0;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    struct Toast
    {
        std::string text;
        std::int32_t duration = 0;
    };
    void DefineBuiltins();
    struct UiThread;
    bool OnUiThread() const;

    Options options_;
    mutable std::mutex mutex_;
    // Shared, so that a call holds its method outside the lock without copying the closure.
    std::map<Key, std::shared_ptr<const StaticMethod>, KeyLess> statics_;
    std::map<Key, StaticField> fields_;
    std::map<Key, Method> methods_;
    std::map<std::uint64_t, std::string> objects_;
    std::map<std::uint64_t, Toast> toasts_;
    std::uint64_t nextObjectId_ = 1;
    Partners::AndroidObject activity_;
    std::map<std::uint64_t, std::string> intents_;
    std::shared_ptr<UiThread> ui_;

    mutable std::mutex logMutex_;
    // A ring of kKeptLines, its slots' texts reused: a full log keeps a new line without
    // allocating (unless it is longer than any the slot held).
    std::vector<DeviceLogLine> lines_;
    std::size_t nextLine_ = 0; // the slot the next line goes to, once the ring is full
    LogCounts counts_;
    // A plain descriptor: each line is one write() and nothing else, so it is in the file
    // (the kernel's, should the process be killed) before WriteDeviceLog returns.
    int logFd_ = -1;
    std::string logLine_; // the line being written, kept for its capacity
    std::uintmax_t logBytes_ = 0; // in the current file
    /// Starts a new file when `line` would take the current one past kLogRotateBytes.
    void RotateLogFor(std::size_t lineBytes);
    void OpenLog(bool truncate);
};

} // namespace Sandbox

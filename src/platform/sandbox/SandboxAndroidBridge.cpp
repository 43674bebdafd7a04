#include "platform/sandbox/SandboxAndroidBridge.h"

#include "platform/engine/Application.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <thread>

namespace Sandbox {

using Partners::AndroidException;
using Partners::AndroidObject;

namespace {

void Journal(std::string_view call, nlohmann::json args)
{
    if (Engine::Application::HasCurrent())
        Engine::Application::Current().Journal().Record("Android", call, std::move(args));
}

char Priority(SandboxAndroidBridge::Level level)
{
    switch (level) {
    case SandboxAndroidBridge::Level::Info:
        return 'I';
    case SandboxAndroidBridge::Level::Warning:
        return 'W';
    case SandboxAndroidBridge::Level::Error:
        return 'E';
    }
    return 'I';
}

} // namespace

struct SandboxAndroidBridge::UiThread : std::enable_shared_from_this<SandboxAndroidBridge::UiThread>
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> handed;
    // Whether `posted` holds anything: written under the mutex, read by each frame without
    // it. A post from another thread is seen by the next frame.
    std::atomic<bool> anyPosted = false;
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    void Post(std::function<void()> action)
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        posted.push_back(std::move(action));
        anyPosted.store(true, std::memory_order_release);
        // Started with the first post, so a process that never toasts runs no thread.
        if (!worker.joinable()) worker = std::thread([self = shared_from_this()] { self->Loop(); });
    }

    bool IsCurrent() const
    {
        std::lock_guard lock(mutex);
        return worker.joinable() && worker.get_id() == std::this_thread::get_id();
    }

    std::size_t Pending() const
    {
        std::lock_guard lock(mutex);
        return posted.size();
    }

    void RunPosted()
    {
        // Most frames nothing is posted: they take no lock.
        if (!anyPosted.load(std::memory_order_acquire)) return;
        std::unique_lock lock(mutex);
        if (stopping || posted.empty() || worker.get_id() == std::this_thread::get_id()) return;
        handed.swap(posted);
        anyPosted.store(false, std::memory_order_relaxed);
        busy = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !busy || stopping; });
    }

    void Loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || busy; });
            if (stopping) return;
            auto batch = std::move(handed);
            handed.clear();
            lock.unlock();
            for (auto& action : batch) {
                try {
                    action();
                } catch (const std::exception& e) {
                    Journal("uiThreadThrew", {{"what", e.what()}});
                } catch (...) {
                    Journal("uiThreadThrew", {{"what", "an exception of unknown type"}});
                }
            }
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }

    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            posted.clear();
            anyPosted = false;
            handed.clear();
            changed.notify_all();
        }
        if (!worker.joinable()) return;
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else worker.join();
    }
};

SandboxAndroidBridge::SandboxAndroidBridge() : SandboxAndroidBridge(Options{})
{}

SandboxAndroidBridge::SandboxAndroidBridge(Options options) : options_(std::move(options))
{
    if (!options_.logDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options_.logDirectory, error);
        OpenLog(false);
        if (logFd_ < 0) {
            std::fprintf(stderr, "Android sandbox: cannot write %s; the device log stays in memory\n",
                         (options_.logDirectory / kLogFileName).string().c_str());
        } else {
            struct stat info{};
            logBytes_ = ::fstat(logFd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
        }
    }
    activity_ = NewObject(std::string(kActivityClass));
    ui_ = std::make_shared<UiThread>();
    if (Engine::Application::HasCurrent()) {
        // The tick keeps the UI thread: the bridge stops it as it goes, and a stopped one's
        // frame returns at once. Holding it strongly spares every frame a weak lock.
        // Android's UI thread is not the game's: it goes on while the game is paused.
        Engine::Application::Current().AddDeviceTick(Engine::Application::Phase::Input,
                                                     [ui = ui_] { ui->RunPosted(); },
                                                     [ui = ui_] {
                                                         return ui->anyPosted.load(std::memory_order_acquire)
                                                                    ? 0.0
                                                                    : std::numeric_limits<double>::infinity();
                                                     });
    }
    DefineBuiltins();
}

SandboxAndroidBridge::~SandboxAndroidBridge()
{
    ui_->Stop();
    if (logFd_ >= 0) ::close(logFd_);
}

void SandboxAndroidBridge::OpenLog(bool truncate)
{
    const auto file = options_.logDirectory / kLogFileName;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    logFd_ = ::open(file.c_str(), flags, 0666);
}

void SandboxAndroidBridge::RunOnUiThread(const AndroidObject& activity, std::function<void()> action)
{
    {
        std::lock_guard lock(mutex_);
        if (activity.id != activity_.id || !objects_.count(activity.id))
            throw AndroidException("runOnUiThread called on a null or released activity");
    }
    Journal("runOnUiThread", {{"class", kActivityClass}});
    if (action) ui_->Post(std::move(action));
}

void SandboxAndroidBridge::RunUiThread() { ui_->RunPosted(); }

std::size_t SandboxAndroidBridge::PendingOnUiThread() const { return ui_->Pending(); }

bool SandboxAndroidBridge::OnUiThread() const { return ui_->IsCurrent(); }

void SandboxAndroidBridge::DefineBuiltins()
{
    const auto logMethod = [this](Level level, std::string method) {
        DefineStatic(std::string(kLoggerClass), method, [this, level, method](Args args) -> Value {
            const std::string& line = StringArg(args, 0, "message");
            WriteDeviceLog(level, line);
            // Log lines come many times a level: written without building an object.
            if (Engine::Application::HasCurrent())
                Engine::Application::Current().Journal().RecordStrings("Android", method,
                                                                       {{"class", kLoggerClass}, {"message", line}});
            return {};
        });
    };
    logMethod(Level::Info, "logMessage");
    logMethod(Level::Warning, "logWarning");
    logMethod(Level::Error, "logError");

    DefineField(std::string(Partners::kPlayerClass), "currentActivity",
                [this]() -> Value { return activity_; });

    DefineStatic(std::string(kToastClass), "makeText", [this](Args args) -> Value {
        if (args.size() != 3 || !std::holds_alternative<AndroidObject>(args[0]) ||
            !std::holds_alternative<std::int32_t>(args[2])) {
            throw AndroidException("Toast.makeText takes a context, a text and a duration");
        }
        if (!OnUiThread())
            throw AndroidException("Toast.makeText: Can't toast on a thread that has not called Looper.prepare()");
        AndroidObject toast = NewObject(std::string(kToastClass));
        std::lock_guard lock(mutex_);
        toasts_[toast.id] = {StringArg(args, 1, "text"), std::get<std::int32_t>(args[2])};
        return toast;
    });
    DefineStatic(std::string(kDeviceInfoClass), "getAdvertisingId", [this](Args args) -> Value {
        if (args.size() != 1 || !std::holds_alternative<AndroidObject>(args[0]) ||
            std::get<AndroidObject>(args[0]).id != activity_.id) {
            throw AndroidException("DeviceInfo.getAdvertisingId takes the current activity");
        }
        Journal("getAdvertisingId", {{"class", kDeviceInfoClass}});
        if (options_.advertisingId.empty())
            throw AndroidException("DeviceInfo.getAdvertisingId: advertising id unavailable");
        return options_.advertisingId;
    });
    DefineMethod(std::string(kActivityClass), "getApplicationContext", [this](const AndroidObject&, Args) -> Value {
        return NewObject(std::string(kContextClass));
    });
    DefineMethod(std::string(kContextClass), "getSystemService", [this](const AndroidObject&, Args args) -> Value {
        const std::string& name = StringArg(args, 0, "name");
        Journal("getSystemService", {{"class", kContextClass}, {"name", name}});
        if (name != "wifi") throw AndroidException(fmt::format("getSystemService: no service \"{}\" here", name));
        return NewObject("android.net.wifi.WifiManager");
    });
    DefineStatic(std::string(kIntentClass), "<init>", [this](Args args) -> Value {
        const std::string& action = StringArg(args, 0, "action");
        AndroidObject intent = NewObject(std::string(kIntentClass));
        std::lock_guard lock(mutex_);
        intents_[intent.id] = action;
        return intent;
    });
    DefineMethod(std::string(kActivityClass), "startActivity", [this](const AndroidObject&, Args args) -> Value {
        const auto* intent = args.size() == 1 ? std::get_if<AndroidObject>(&args[0]) : nullptr;
        std::string action;
        {
            std::lock_guard lock(mutex_);
            auto it = intent ? intents_.find(intent->id) : intents_.end();
            if (it == intents_.end()) throw AndroidException("startActivity takes a live intent");
            action = it->second;
        }
        Journal("startActivity", {{"class", kActivityClass}, {"action", action}});
        return {};
    });
    DefineMethod(std::string(kToastClass), "show", [this](const AndroidObject& self, Args) -> Value {
        Toast toast;
        {
            std::lock_guard lock(mutex_);
            auto it = toasts_.find(self.id);
            if (it == toasts_.end()) throw AndroidException("Toast.show on a released toast");
            toast = it->second;
        }
        Journal("show", {{"class", kToastClass}, {"text", toast.text}, {"duration", toast.duration}});
        return {};
    });
}

SandboxAndroidBridge::Value SandboxAndroidBridge::CallStatic(std::string_view className,
                                                             std::string_view method, Args args)
{
    std::shared_ptr<const StaticMethod> body;
    {
        std::lock_guard lock(mutex_);
        auto it = statics_.find(std::pair<std::string_view, std::string_view>{className, method});
        if (it == statics_.end())
            throw AndroidException(fmt::format("no static method {}.{}", className, method));
        body = it->second;
    }
    return (*body)(args);
}

SandboxAndroidBridge::Value SandboxAndroidBridge::GetStatic(std::string_view className,
                                                            std::string_view field)
{
    StaticField read;
    {
        std::lock_guard lock(mutex_);
        auto it = fields_.find({std::string(className), std::string(field)});
        if (it == fields_.end())
            throw AndroidException(fmt::format("no static field {}.{}", className, field));
        read = it->second;
    }
    return read();
}

SandboxAndroidBridge::Value SandboxAndroidBridge::Call(const AndroidObject& object, std::string_view method,
                                                       Args args)
{
    Method body;
    {
        std::lock_guard lock(mutex_);
        auto live = objects_.find(object.id);
        if (live == objects_.end())
            throw AndroidException(fmt::format("{} called on a null or released object", method));
        auto it = methods_.find({live->second, std::string(method)});
        if (it == methods_.end())
            throw AndroidException(fmt::format("no method {}.{}", live->second, method));
        body = it->second;
    }
    return body(object, args);
}

void SandboxAndroidBridge::Release(const AndroidObject& object)
{
    std::lock_guard lock(mutex_);
    if (object.id == activity_.id) return; // the activity outlives every handle to it
    objects_.erase(object.id);
    toasts_.erase(object.id);
    intents_.erase(object.id);
}

void SandboxAndroidBridge::DefineStatic(std::string className, std::string method, StaticMethod body)
{
    std::lock_guard lock(mutex_);
    statics_[{std::move(className), std::move(method)}] = std::make_shared<const StaticMethod>(std::move(body));
}

void SandboxAndroidBridge::DefineField(std::string className, std::string field, StaticField read)
{
    std::lock_guard lock(mutex_);
    fields_[{std::move(className), std::move(field)}] = std::move(read);
}

void SandboxAndroidBridge::DefineMethod(std::string className, std::string method, Method body)
{
    std::lock_guard lock(mutex_);
    methods_[{std::move(className), std::move(method)}] = std::move(body);
}

AndroidObject SandboxAndroidBridge::NewObject(std::string className)
{
    std::lock_guard lock(mutex_);
    AndroidObject object{nextObjectId_++, std::move(className)};
    objects_[object.id] = object.className;
    return object;
}

void SandboxAndroidBridge::WriteDeviceLog(Level level, std::string_view text, std::string_view tag)
{
    std::lock_guard lock(logMutex_);
    const char priority = Priority(level);
    if (options_.echo)
        std::fprintf(stderr, "%c/%.*s: %.*s\n", priority, static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(text.size()), text.data());
    if (logFd_ >= 0) {
        logLine_.clear();
        logLine_ += priority;
        logLine_ += '/';
        logLine_ += tag;
        logLine_ += ": ";
        logLine_ += text;
        logLine_ += '\n';
        RotateLogFor(logLine_.size());
        logBytes_ += logLine_.size();
        // A file that refuses a write loses the line, as a full device's log does.
        for (std::size_t done = 0; done < logLine_.size() && logFd_ >= 0;) {
            const ssize_t wrote = ::write(logFd_, logLine_.data() + done, logLine_.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
    }
    if (level == Level::Warning) ++counts_.warnings;
    if (level == Level::Error) ++counts_.errors;
    if (lines_.size() < kKeptLines) {
        lines_.push_back({level, std::string(text)});
    } else {
        DeviceLogLine& slot = lines_[nextLine_];
        slot.level = level;
        slot.text.assign(text);
        nextLine_ = (nextLine_ + 1) % kKeptLines;
    }
}

SandboxAndroidBridge::LogCounts SandboxAndroidBridge::DeviceLogCounts() const
{
    std::lock_guard lock(logMutex_);
    return counts_;
}

std::filesystem::path SandboxAndroidBridge::DeviceLogFile() const
{
    return logFd_ >= 0 ? options_.logDirectory / kLogFileName : std::filesystem::path();
}

void SandboxAndroidBridge::RotateLogFor(std::size_t lineBytes)
{
    if (logBytes_ == 0 || logBytes_ + lineBytes <= kLogRotateBytes) return;
    ::close(logFd_);
    const auto current = options_.logDirectory / kLogFileName;
    const auto previous = options_.logDirectory / kPreviousLogFileName;
    // The two files swap names, and the truncating open below empties the one before, now
    // "device.log": no file is made or deleted, where a new one costs the filesystem a search
    // for a free inode that grows with the files deleted lately. Without a file before (or
    // a filesystem that cannot swap), the log is renamed.
    if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, previous.c_str(), RENAME_EXCHANGE) != 0) {
        std::error_code error;
        std::filesystem::rename(current, previous, error);
    }
    // Renamed or not, the log starts over: it must not grow past the bound.
    OpenLog(true);
    logBytes_ = 0;
}

std::vector<SandboxAndroidBridge::DeviceLogLine> SandboxAndroidBridge::DeviceLog() const
{
    std::lock_guard lock(logMutex_);
    std::vector<DeviceLogLine> oldestFirst(lines_.begin() + static_cast<std::ptrdiff_t>(nextLine_), lines_.end());
    oldestFirst.insert(oldestFirst.end(), lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(nextLine_));
    return oldestFirst;
}

std::size_t SandboxAndroidBridge::LiveObjectCount() const
{
    std::lock_guard lock(mutex_);
    return objects_.size() - 1; // the activity is always there
}

const std::string& SandboxAndroidBridge::StringArg(Args args, std::size_t index, std::string_view what)
{
    if (index >= args.size() || !std::holds_alternative<std::string>(args[index])) {
        throw AndroidException(fmt::format("argument {} ({}) must be a string", index, what));
    }
    return std::get<std::string>(args[index]);
}

} // namespace Sandbox

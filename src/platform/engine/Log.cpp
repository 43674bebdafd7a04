/*
 * Stores console lines in a bounded queue, echoes those severe enough to stderr and hands each one
 * to the registered sinks. One mutex guards the lines, the sinks and the echo settings, so sinks
 * see one line at a time. The Debug functions forward to the current application's log.
 */
#include "platform/engine/Log.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

std::string_view ToString(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string text)
{
    std::lock_guard lock(mutex_);
    if (echo_ && level >= echoMinimum_) {
        std::fprintf(stderr, "[%s] %s\n", ToString(level).data(), text.c_str());
    }
    lines_.push_back({level, std::move(text)});
    // A sink must not call back into this log: the mutex is held and not recursive.
    for (auto& sink : sinks_) sink(lines_.back());
    if (lines_.size() > kKeptLines) lines_.pop_front();
}

void Log::SetEcho(bool enabled, LogLevel minimum)
{
    std::lock_guard lock(mutex_);
    echo_ = enabled;
    echoMinimum_ = minimum;
}

std::vector<LogLine> Log::Lines() const
{
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

// Takes no lock itself, because Count does.
bool Log::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences; an empty fragment matches every kept line.
std::size_t Log::Count(std::string_view fragment) const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

void Log::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Log::AddSink(std::function<void(const LogLine&)> sink)
{
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

namespace Debug {
void Log(std::string text) { Application::Current().Logger().Write(LogLevel::Info, std::move(text)); }
void LogWarning(std::string text) { Application::Current().Logger().Write(LogLevel::Warning, std::move(text)); }
void LogError(std::string text) { Application::Current().Logger().Write(LogLevel::Error, std::move(text)); }

void LogCurrentException(std::string_view what) noexcept
{
    try {
        std::string line;
        try {
            // Rethrows the exception being handled to learn its type; called outside a handler,
            // this would end in std::terminate.
            throw;
        } catch (const std::exception& e) {
            line = fmt::format("{} stopped by an exception: {}", what, e.what());
        } catch (...) {
            line = fmt::format("{} stopped by an unknown exception", what);
        }
        if (Application::HasCurrent()) LogError(std::move(line));
        else std::fprintf(stderr, "%s\n", line.c_str());
    } catch (...) {
        // Reporting a failure must not fail in turn.
    }
}
} // namespace Debug

} // namespace Engine

#include "monetization/sdk/MonetizationLoggerAndroid.h"

#include "platform/engine/Log.h"

#include <iterator>
#include <span>

namespace Monetization::Runtime::Logger {

MonetizationLoggerAndroid::MonetizationLoggerAndroid() : m_logger("com.vorn.utils.Logger")
{}

void MonetizationLoggerAndroid::Log(Tag tag, std::string_view message)
{
    Send("logMessage", tag, message);
}
void MonetizationLoggerAndroid::LogWarning(Tag tag, std::string_view message)
{
    Send("logWarning", tag, message);
}
void MonetizationLoggerAndroid::LogError(Tag tag, std::string_view message)
{
    Send("logError", tag, message);
}
void MonetizationLoggerAndroid::LogException(Tag tag, const std::exception& e)
{
    LogError(tag, ExceptionMessage(e));
}

void MonetizationLoggerAndroid::Send(std::string_view method, Tag tag, std::string_view message)
{
    // The SDK logs at every ad event: the argument is written into a string kept by the
    // thread, not built and then copied into the call's argument list. A line logged from
    // inside the call (by the bridge) gets its own.
    thread_local Partners::AndroidValue kept{std::string()};
    thread_local bool keptInUse = false;
    Partners::AndroidValue own;
    const bool reuse = !keptInUse;
    Partners::AndroidValue& arg = reuse ? kept : own;
    struct Hold
    {
        bool& inUse;
        bool held;
        ~Hold()
        {
            if (held) inUse = false;
        }
    } hold{keptInUse, reuse};
    keptInUse = true;
    if (!std::holds_alternative<std::string>(arg)) arg = std::string();
    std::string& line = std::get<std::string>(arg);
    line.clear();
    fmt::format_to(std::back_inserter(line), "[{}] {}", tag, message);
    try {
        Partners::Get<Partners::IAndroidBridge>().CallStatic(m_logger.name(), method, std::span(&arg, 1));
    } catch (const Partners::AndroidException& e) {
        // Logging must never fail its caller; the line goes to the console instead.
        Engine::Debug::LogError(
            fmt::format("Native logger {}.{} failed ({}): {}", m_logger.name(), method, e.what(), line));
    }
}

} // namespace Monetization::Runtime::Logger

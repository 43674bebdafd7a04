#include "monetization/sdk/MonetizationLoggerAndroid.h"

#include "platform/engine/Log.h"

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
    std::string line = fmt::format("[{}] {}", tag, message);
    try {
        m_logger.CallStatic(method, {line});
    } catch (const Partners::AndroidException& e) {
        // Logging must never fail its caller; the line goes to the console instead.
        Engine::Debug::LogError(
            fmt::format("Native logger {}.{} failed ({}): {}", m_logger.name(), method, e.what(), line));
    }
}

} // namespace Monetization::Runtime::Logger

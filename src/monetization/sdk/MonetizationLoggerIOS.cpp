#include "monetization/sdk/MonetizationLoggerIOS.h"

#include "platform/engine/Log.h"

namespace Monetization::Runtime::Logger {

void MonetizationLoggerIOS::Log(Tag tag, std::string_view message)
{
    Engine::Debug::LogFormat("[Monetization] [{}] {}", tag, message);
}

void MonetizationLoggerIOS::LogWarning(Tag tag, std::string_view message)
{
    Engine::Debug::LogWarningFormat("[Monetization] [{}] {}", tag, message);
}

void MonetizationLoggerIOS::LogError(Tag tag, std::string_view message)
{
    Engine::Debug::LogErrorFormat("[Monetization] [{}] {}", tag, message);
}

void MonetizationLoggerIOS::LogException(Tag tag, const std::exception& e)
{
    LogError(tag, ExceptionMessage(e));
}

} // namespace Monetization::Runtime::Logger

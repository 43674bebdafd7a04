#include "monetization/sdk/ConsoleLoggerService.h"

#include "platform/engine/Log.h"

namespace Monetization::Runtime::Logger {

void ConsoleLoggerService::Log(Tag tag, std::string_view message)
{
    Engine::Debug::LogFormat("{}[{}] {}", prefix_, tag, message);
}

void ConsoleLoggerService::LogWarning(Tag tag, std::string_view message)
{
    Engine::Debug::LogWarningFormat("{}[{}] {}", prefix_, tag, message);
}

void ConsoleLoggerService::LogError(Tag tag, std::string_view message)
{
    Engine::Debug::LogErrorFormat("{}[{}] {}", prefix_, tag, message);
}

void ConsoleLoggerService::LogException(Tag tag, const std::exception& e) { LogError(tag, ExceptionMessage(e)); }

} // namespace Monetization::Runtime::Logger

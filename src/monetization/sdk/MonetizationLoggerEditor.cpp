#include "monetization/sdk/MonetizationLoggerEditor.h"

#include "platform/engine/Log.h"

namespace Monetization::Runtime::Logger {

void MonetizationLoggerEditor::Log(Tag tag, std::string_view message)
{
    Engine::Debug::LogFormat("[{}] {}", tag, message);
}

void MonetizationLoggerEditor::LogWarning(Tag tag, std::string_view message)
{
    Engine::Debug::LogWarningFormat("[{}] {}", tag, message);
}

void MonetizationLoggerEditor::LogError(Tag tag, std::string_view message)
{
    Engine::Debug::LogErrorFormat("[{}] {}", tag, message);
}

void MonetizationLoggerEditor::LogException(Tag tag, const std::exception& e)
{
    LogError(tag, ExceptionMessage(e));
}

} // namespace Monetization::Runtime::Logger

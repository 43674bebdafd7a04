#include "monetization/sdk/Message.h"

#include "monetization/sdk/MonetizationLoggerAndroid.h"
#include "monetization/sdk/MonetizationLoggerEditor.h"
#include "monetization/sdk/MonetizationLoggerIOS.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"

namespace Monetization::Runtime::Logger {

namespace {
// Android and iOS have their own loggers; the editor and desktop builds log to the console.
std::unique_ptr<ILoggerService> CreateLogger()
{
    switch (Engine::Platform::Get().platform) {
    case Engine::RuntimePlatform::Android:
        return std::make_unique<MonetizationLoggerAndroid>();
    case Engine::RuntimePlatform::IPhonePlayer:
        return std::make_unique<MonetizationLoggerIOS>();
    default:
        return std::make_unique<MonetizationLoggerEditor>();
    }
}
} // namespace

// Created under the context's lock, so a first line from any thread is safe.
Message::State::State() : m_logger(CreateLogger())
{}

ILoggerService& Message::Logger()
{
    return *Engine::Application::Current().Context<State>().m_logger;
}

void Message::Log(Tag tag, std::string_view message)
{
    Logger().Log(tag, message);
}
void Message::LogWarning(Tag tag, std::string_view message)
{
    Logger().LogWarning(tag, message);
}
void Message::LogError(Tag tag, std::string_view message)
{
    Logger().LogError(tag, message);
}
void Message::LogException(Tag tag, const std::exception& e)
{
    Logger().LogException(tag, e);
}

} // namespace Monetization::Runtime::Logger

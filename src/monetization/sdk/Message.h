#pragma once

#include "monetization/sdk/ILoggerService.h"
#include "monetization/sdk/Tag.h"

#include <exception>
#include <memory>
#include <string_view>

namespace Monetization::Runtime::Logger {

/// The SDK's one logging entry point. Every line reaches the platform's logger service,
/// which is picked from the engine's platform at first use and kept for the process.
/// Any thread.
class Message
{
public:
    static void Log(Tag tag, std::string_view message);
    static void LogWarning(Tag tag, std::string_view message);
    static void LogError(Tag tag, std::string_view message);
    static void LogException(Tag tag, const std::exception& e);

    template <class... A> static void LogFormat(Tag tag, fmt::format_string<A...> f, A&&... a)
    {
        Log(tag, fmt::format(f, std::forward<A>(a)...));
    }

private:
    struct State
    {
        State();
        std::unique_ptr<ILoggerService> m_logger;
    };
    static ILoggerService& Logger();
};

} // namespace Monetization::Runtime::Logger

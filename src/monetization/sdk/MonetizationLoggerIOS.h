#pragma once

#include "monetization/sdk/ILoggerService.h"

namespace Monetization::Runtime::Logger {

/// On iOS: the engine console, as "[Monetization] [tag] message".
class MonetizationLoggerIOS : public ILoggerService
{
public:
    void Log(Tag tag, std::string_view message) override;
    void LogWarning(Tag tag, std::string_view message) override;
    void LogError(Tag tag, std::string_view message) override;
    void LogException(Tag tag, const std::exception& e) override;
};

} // namespace Monetization::Runtime::Logger

#pragma once

#include "monetization/sdk/ILoggerService.h"

#include <string>

namespace Monetization::Runtime::Logger {

/// Writes each line to the engine console at its level, as prefix + "[tag] message".
class ConsoleLoggerService : public ILoggerService
{
public:
    explicit ConsoleLoggerService(std::string prefix) : prefix_(std::move(prefix)) {}

    void Log(Tag tag, std::string_view message) override;
    void LogWarning(Tag tag, std::string_view message) override;
    void LogError(Tag tag, std::string_view message) override;
    void LogException(Tag tag, const std::exception& e) override;

private:
    std::string prefix_;
};

} // namespace Monetization::Runtime::Logger

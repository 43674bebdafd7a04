#pragma once

#include "monetization/sdk/ILoggerService.h"
#include "platform/partners/AndroidBridge.h"

namespace Monetization::Runtime::Logger {

/// On Android: the SDK's native logger class `com.vorn.utils.Logger`, as "[tag] message".
class MonetizationLoggerAndroid : public ILoggerService
{
public:
    MonetizationLoggerAndroid();

    void Log(Tag tag, std::string_view message) override;
    void LogWarning(Tag tag, std::string_view message) override;
    void LogError(Tag tag, std::string_view message) override;
    void LogException(Tag tag, const std::exception& e) override;

private:
    void Send(std::string_view method, Tag tag, std::string_view message);

    Partners::AndroidClass m_logger;
};

} // namespace Monetization::Runtime::Logger

#pragma once

#include "monetization/sdk/ConsoleLoggerService.h"

namespace Monetization::Runtime::Logger {

/// On iOS: the engine console, as "[Monetization] [tag] message".
class MonetizationLoggerIOS : public ConsoleLoggerService
{
public:
    MonetizationLoggerIOS() : ConsoleLoggerService("[Monetization] ") {}
};

} // namespace Monetization::Runtime::Logger

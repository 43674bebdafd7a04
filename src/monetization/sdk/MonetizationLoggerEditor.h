#pragma once

#include "monetization/sdk/ConsoleLoggerService.h"

namespace Monetization::Runtime::Logger {

/// In the editor: the engine console, as "[tag] message".
class MonetizationLoggerEditor : public ConsoleLoggerService
{
public:
    MonetizationLoggerEditor() : ConsoleLoggerService("") {}
};

} // namespace Monetization::Runtime::Logger

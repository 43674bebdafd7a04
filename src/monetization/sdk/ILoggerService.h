#pragma once

#include "monetization/sdk/Tag.h"

#include <exception>
#include <string>
#include <string_view>

namespace Monetization::Runtime::Logger {

/// Where SDK log lines go on one platform. Any thread may call it.
class ILoggerService
{
public:
    virtual ~ILoggerService() = default;

    virtual void Log(Tag tag, std::string_view message) = 0;
    virtual void LogWarning(Tag tag, std::string_view message) = 0;
    virtual void LogError(Tag tag, std::string_view message) = 0;
    virtual void LogException(Tag tag, const std::exception& e) = 0;
};

/// The error line every logger writes for an exception. C++ exceptions carry no stack
/// trace, so that part is empty.
inline std::string ExceptionMessage(const std::exception& e)
{
    return std::string("Exception > Message : ") + e.what() + ", StackTrace : ";
}

} // namespace Monetization::Runtime::Logger

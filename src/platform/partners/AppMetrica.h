#pragma once

#include "platform/partners/Partners.h"

#include <string>

namespace Partners {

/// An exception as AppMetrica's crash reports show it.
struct AppMetricaError
{
    std::string type;
    std::string message;
    std::string stackTrace;
};

/// The AppMetrica analytics SDK. Any thread may call it.
class IAppMetrica
{
public:
    virtual ~IAppMetrica() = default;

    static IAppMetrica& Null();

    /// Reports an exception that the app caught at its top level and survived.
    virtual void ReportUnhandledException(const AppMetricaError& error) = 0;
};

class NullAppMetrica : public IAppMetrica
{
public:
    void ReportUnhandledException(const AppMetricaError&) override {}
};

inline IAppMetrica& IAppMetrica::Null()
{
    static NullAppMetrica metrica;
    return metrica;
}

} // namespace Partners

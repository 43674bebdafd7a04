#pragma once

namespace Monetization::Runtime::Analytics {

/// A network that starts on the first consent result.
class IAnalyticsInitialization
{
public:
    virtual ~IAnalyticsInitialization() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
};

} // namespace Monetization::Runtime::Analytics

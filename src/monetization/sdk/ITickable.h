#pragma once

namespace Monetization::Runtime::Utilities {

/// Work the SDK component drives once per frame, on the main thread.
class ITickable
{
public:
    virtual ~ITickable() = default;
    virtual void Tick() = 0;
};

} // namespace Monetization::Runtime::Utilities

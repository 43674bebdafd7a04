#pragma once

#include <optional>
#include <string>

namespace Monetization::Runtime::Sdk {

/// The SDK's platform flags and small platform utilities.
class MonetizationConstants
{
public:
    /// Verbose logging of the partner SDKs and the engine: always in the editor; on a device
    /// once the hidden switch has stored the integer 1 under "UseLogs".
    static bool UseLogs();
    /// The hidden switch: tells the user, stores "UseLogs" and flushes the store at once.
    static void EnableLogs();
    /// The device's advertising id from the SDK's Android library; nothing when the bridge
    /// or the Java side fails.
    static std::optional<std::string> GetAdvertisingID();
};

} // namespace Monetization::Runtime::Sdk

/*
 * Raises the two fetch events for derived services and passes LogHandlerFailure along, which
 * writes a handler's exception to the log.
 */
#include "monetization/remote/BaseRemoteConfigService.h"

#include "monetization/sdk/Message.h"

namespace Monetization::Runtime::Remote {

namespace {
void LogHandlerFailure(const std::exception& e)
{
    Logger::Message::LogError(Logger::Tag::Firebase, std::string("A fetch handler failed: ") + e.what());
}
} // namespace

void BaseRemoteConfigService::InvokeOnFetchComplete()
{
    if (onFetchComplete_.HasHandlers()) onFetchComplete_.Raise(LogHandlerFailure);
}

// Handlers get `message` by reference, so one that needs the text later must copy it.
void BaseRemoteConfigService::InvokeOnFetchCompleteWithhSuccess(bool success, const std::string& message)
{
    if (onFetchCompleteWithSuccess_.HasHandlers()) onFetchCompleteWithSuccess_.Raise(LogHandlerFailure, success, message);
}

} // namespace Monetization::Runtime::Remote

#include "monetization/sdk/AppStateEventNotifier.h"

#include "platform/engine/Application.h"

namespace Monetization::Runtime::Sdk {

namespace {
struct Notifier
{
    Engine::ThreadSafeEvent<AppState> changed;
};
} // namespace

Engine::ThreadSafeEvent<AppState>& AppStateEventNotifier::AppStateChanged()
{
    return Engine::Application::Current().Context<Notifier>().changed;
}

} // namespace Monetization::Runtime::Sdk

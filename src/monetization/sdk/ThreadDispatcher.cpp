#include "monetization/sdk/ThreadDispatcher.h"

#include "monetization/sdk/CustomDispatcher.h"
#include "platform/engine/Application.h"

namespace Monetization::Runtime::Utilities {

ThreadDispatcher::State::State() : dispatcher(std::make_unique<CustomDispatcher>())
{}

// The context creates the state under its lock, so the first use may come from any thread.
ThreadDispatcher::State& ThreadDispatcher::Current()
{
    return Engine::Application::Current().Context<State>();
}

void ThreadDispatcher::Enqueue(std::function<void()> action)
{
    Current().dispatcher->Enqueue(std::move(action));
}

ITickable& ThreadDispatcher::GetTickable()
{
    return dynamic_cast<ITickable&>(*Current().dispatcher);
}

} // namespace Monetization::Runtime::Utilities

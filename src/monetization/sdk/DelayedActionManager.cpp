#include "monetization/sdk/DelayedActionManager.h"

#include "monetization/sdk/PerformantParallelActions.h"
#include "platform/engine/Application.h"

namespace Monetization::Runtime::Utilities {

DelayedActionManager::State::State() : actionService(std::make_unique<PerformantParallelActions>())
{}

DelayedActionManager::State& DelayedActionManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

void DelayedActionManager::Add(std::function<void()> action, float delay, std::string actionName)
{
    Current().actionService->AddAction(std::move(action), delay, std::move(actionName));
}

ITickable& DelayedActionManager::GetTickable()
{
    return dynamic_cast<ITickable&>(*Current().actionService);
}

} // namespace Monetization::Runtime::Utilities

#pragma once

#include "platform/engine/Application.h"

#include <memory>

namespace Partners {

/// Where game and SDK code find the partner SDKs. Each interface `I` has one slot in the
/// process context; the app installs an implementation at start-up (the sandbox, or one
/// day a real binding). With none installed, `Get<I>()` returns `I::Null()`, an
/// implementation that does nothing, so code never checks for absence. `Get` may be called
/// from any thread (partner callbacks log and report from theirs); `Install` belongs to
/// start-up and tests, before partner threads run.
///
///   Partners::Install<IGameAnalytics>(std::make_shared<SandboxGameAnalytics>());
///   Partners::Get<IGameAnalytics>().NewDesignEvent("TaptoPlay:LevelNo_0");
template <class I>
struct Slot
{
    std::shared_ptr<I> impl;
};

template <class I>
I& Get()
{
    auto& slot = Engine::Application::Current().Context<Slot<I>>();
    if (!slot.impl) return I::Null();
    return *slot.impl;
}

template <class I>
void Install(std::shared_ptr<I> impl)
{
    Engine::Application::Current().Context<Slot<I>>().impl = std::move(impl);
}

template <class I>
bool IsInstalled()
{
    return Engine::Application::Current().Context<Slot<I>>().impl != nullptr;
}

} // namespace Partners

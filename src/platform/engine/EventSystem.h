#pragma once

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"

#include <algorithm>
#include <vector>

namespace Engine {

/// The UI event system that routes taps to the UI. Several may be enabled at once; the
/// first of them to be enabled is the current one until it is disabled.
class EventSystem : public Component
{
public:
    /// The current event system; null when none is enabled.
    static EventSystem* current()
    {
        auto& enabled = Application::Current().Context<Enabled>().systems;
        return enabled.empty() ? nullptr : enabled.front();
    }

protected:
    void OnEnable() override { Application::Current().Context<Enabled>().systems.push_back(this); }
    void OnDisable() override { std::erase(Application::Current().Context<Enabled>().systems, this); }

private:
    struct Enabled
    {
        std::vector<EventSystem*> systems;
    };
};

} // namespace Engine

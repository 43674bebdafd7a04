#include "monetization/sdk/EventSystemEnabler.h"

namespace Monetization::Runtime::Utilities {

void EventSystemEnabler::OnEnable()
{
    // The panel's own event system may have become current as it was enabled just before
    // this component; it does not count as another one.
    Engine::EventSystem* current = Engine::EventSystem::current();
    const bool useOwn = current == nullptr || current == m_EventSystem.Get();
    if (m_EventSystem) m_EventSystem->SetEnabled(useOwn);
    if (m_InputModule) m_InputModule->SetEnabled(useOwn);
}

} // namespace Monetization::Runtime::Utilities

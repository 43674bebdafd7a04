#include "monetization/sdk/MonetizationDebugger.h"

#include "monetization/sdk/MonetizationConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Screen.h"

namespace Monetization::Runtime::Utilities {

MonetizationDebugger::MonetizationDebugger()
{
    const Engine::Screen& screen = Engine::Screen::Get();
    const auto w = static_cast<float>(screen.width);
    const auto h = static_cast<float>(screen.height);
    topMid = {0.5f * w - 0.5f * width * w, 0, width * w, height * h};
    bottomLeft = {0, (1 - height) * h, width * w, height * h};
    bottomRight = {(1 - width) * w, (1 - height) * h, width * w, height * h};
}

void MonetizationDebugger::Start()
{
    Engine::Destroy(&gameObject(), kLifetimeSeconds);
}

void MonetizationDebugger::OnGUI()
{
    Engine::Gui::color() = transparent;
    if (!Engine::Gui::Button(bottomRight, "Use Logs")) return;
    ++logsCount;
    // The engine's console log is never off, so enabling the stored switch is all there is to do.
    if (logsCount == kPressesToEnable) Sdk::MonetizationConstants::EnableLogs();
}

} // namespace Monetization::Runtime::Utilities

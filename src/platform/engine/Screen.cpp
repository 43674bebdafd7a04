#include "platform/engine/Screen.h"

#include "platform/engine/Application.h"

namespace Engine {

Screen& Screen::Get()
{
    return Application::Current().Context<Screen>();
}

} // namespace Engine

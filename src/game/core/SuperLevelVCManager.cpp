#include "game/core/SuperLevelVCManager.h"

#include "platform/engine/Application.h"

namespace {
struct SuperLevelVCStatics
{
    bool manuallyEnterace = false;
};
} // namespace

bool& SuperLevelVCManager::manuallyEnterace()
{
    return Engine::Application::Current().Context<SuperLevelVCStatics>().manuallyEnterace;
}

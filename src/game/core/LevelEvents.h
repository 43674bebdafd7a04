#pragma once

#include "platform/engine/Event.h"

/// The process-wide level events. They outlive scene loads; a listener whose component is
/// gone is skipped, so components of earlier scenes are never called.
struct LevelEvents
{
    Engine::Event<> OnGameStart;
    Engine::Event<> OnAiSelectionStart;
    Engine::Event<> OnAiSelectionDone;
    Engine::Event<> OnDressApply;
    Engine::Event<> OnSpacialItemPicked;
    Engine::Event<> OnGameFinish;
    Engine::Event<> OnWin;
    Engine::Event<> OnGetHit;

    static LevelEvents& Get();
};

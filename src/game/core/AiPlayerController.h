#pragma once

#include "game/core/Controller.h"

/// The opponent: chosen in a short shuffle of names and models, then walks beside the
/// player and takes a random garment at each gate, weaker on the first levels.
class AiPlayerController : public Controller
{
public:
    std::string animatorController = "AiContestant";
    bool selectingName = false;
    int curBase = 0;
    int activeBase = 0;

    void Awake() override;
    void InitPlayer() override;
    void OnAiSelectionStart() override;
    void OnAiSelectionDone() override;

    void ApplyDress();
    Engine::Routine SelectName();
    void UpdateBase();
    /// Whether the opponent picks weakly at this gate slot.
    bool IsWeakAt(int slot) const;
};

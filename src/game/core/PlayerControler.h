#pragma once

#include "game/core/Controller.h"

/// The human player's contestant: makes the level choice, carries the player's name,
/// walks on tap to play, and runs the in-game interstitial rule at the second gate.
class PlayerControler : public Controller
{
public:
    void Awake() override;
    void OnGameStart() override;
    void OnGameFinish() override;

    void OnApplyDressCall();
    void ShowInGameAd();
    void ResetIngameMaxInterCheck();

protected:
    SlotGrade GradeSlot(int slot, char grade) override;
    int Board(int value) const override;
};

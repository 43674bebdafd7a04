#pragma once

#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

#include <array>
#include <string>
#include <vector>

class LevelData;
class PlayerProperties;
namespace Engine {
class Animator;
class ParticleSystem;
class Text;
class Image;
} // namespace Engine

/// A contestant: builds its model from the level template, wears four garments, walks,
/// is graded and fights. Base of the player's and the AI's contestant.
class Controller : public Engine::Component
{
public:
    static constexpr int kSlots = 4;

    /// The level index chosen for this scene.
    static int& levelIndex();

    Engine::Ref<LevelData> levelsData;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<PlayerProperties> lvl_Player;
    Engine::Ref<Engine::GameObject> playerParent;
    Engine::Ref<Engine::ParticleSystem> applyDressEffect;
    Engine::Vec3 playerMoveSpeed{0, 0, 3};
    Engine::Vec3 moveSpeed{};
    std::vector<Engine::Ref<Engine::Image>> expressionSprite;
    std::string happy = "emoji_happy", smile = "emoji_smile", cry = "emoji_cry";
    Engine::Ref<Engine::Text> score_text;
    Engine::Ref<Engine::Text> scoreboardName;
    Engine::Ref<Engine::GameObject> scoreBaar;
    Engine::Ref<Engine::GameObject> finalGradingExpressions;
    Engine::Ref<Engine::GameObject> gradingVirtualCam;
    Engine::Ref<Engine::Text> nameText;
    Engine::AudioClip hitSound;
    std::vector<Engine::Ref<Engine::GameObject>> currentDress;
    std::vector<Engine::Ref<Engine::GameObject>> spacialItems;
    int totalScore = 0;
    Engine::Event<> OnNameSelectionDone;

    void Awake() override;
    void Update() override;

    virtual void InitPlayer();
    virtual void OnGameStart() {}
    virtual void UpdateDress(int choice, int dressIndex);
    virtual void OnAiSelectionStart();
    virtual void OnAiSelectionDone();
    virtual void OnGameFinish();
    virtual void CalculateGrades();

    void SelectBaseDress(int index);
    void MovePlayer();
    void StopPlayer();
    Engine::Routine SetScore();
    void HitOpponents();
    void HitOpponentAI();
    void EnableMultiplier();
    int CalculateRightDressCount() const;
    void SetSpacialItem();
    void EnableAnimator();
    int GetBgEnvironmentIndex() const;
    std::string GetLevelName() const;
    std::string GetLevelIcon() const;
    bool IsAccessoryOn() const;

    /// The grade letter of a garment: the last character of its name.
    static char GradeOf(const Engine::GameObject* garment);

protected:
    /// One slot's grading outcome.
    struct SlotGrade
    {
        int score;
        std::string icon;
    };
    /// The grading table; the player's is a little more generous.
    virtual SlotGrade GradeSlot(int slot, char grade);
    /// Clamps each board to 0..10 (the AI's boards are only capped above).
    virtual int Board(int value) const;
    void SubscribeLevelEvents();

private:
    Engine::Routine Hit();
    int counter_ = 0;
};

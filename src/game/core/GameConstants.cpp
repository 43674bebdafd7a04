#include "game/core/GameConstants.h"

#include "game/core/SaveDataProgress.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <climits>
#include <fmt/format.h>
#include <memory>
#include <set>
#include <string_view>

namespace {

struct GameConstantsState
{
    std::unique_ptr<GameConstants> instance;

    int levelPerRankingScene = 3;
    int showAdsAfterLvl = 0;
    int showInGameAdsAfterLvl = 5;
    int InGameAdsPerLevel = 1;
    bool canShowRatePenl = true;
    float moveSpeed_remoteVal = 1.0f;
    bool canShowMaxAds = true;
    bool canShowMaxAppopen = true;
    bool canShowAdmobeAds = true;
    bool canShowAdmobeAppopen = true;
    int aiWeakLvls = 5;
    bool isEndingOn = true;
    bool firebaseLoaded = false;

    // A reader may run every frame; each distinct complaint is logged once per process.
    std::set<std::string, std::less<>> warned;
};

GameConstantsState& State()
{
    return Engine::Application::Current().Context<GameConstantsState>();
}

void WarnOnce(std::string text)
{
    if (State().warned.insert(text).second) Engine::Debug::LogWarning(std::move(text));
}

const GameConstants& Fresh()
{
    static const GameConstants fresh;
    return fresh;
}

int CheckedIndex(int stored, int fresh, int count, std::string_view name)
{
    if (stored >= 0 && stored < count) return stored;
    WarnOnce(
        fmt::format("GameConstants: {} {} is out of range 0..{}; using {}.", name, stored, count - 1, fresh));
    return fresh;
}

template <class T>
T ReadEntry(const std::vector<T>& stored, const std::vector<T>& fresh, int index, std::string_view name)
{
    if (index >= 0 && static_cast<std::size_t>(index) < stored.size()) return stored[index];
    T fallback = index >= 0 && static_cast<std::size_t>(index) < fresh.size() ? T(fresh[index]) : T{};
    WarnOnce(fmt::format("GameConstants: {} has no entry {} (stored length {}); using the fresh default.",
                         name, index, stored.size()));
    return fallback;
}

template <class T>
void WriteEntry(std::vector<T>& stored, const std::vector<T>& fresh, int index, T value,
                std::string_view name)
{
    if (index < 0 || static_cast<std::size_t>(index) >= std::max(stored.size(), fresh.size())) {
        WarnOnce(fmt::format("GameConstants: {} has no entry {}; the write is ignored.", name, index));
        return;
    }
    while (stored.size() <= static_cast<std::size_t>(index))
        stored.push_back(fresh[stored.size()]);
    stored[index] = value;
}

} // namespace

std::vector<bool> GameConstants::FirstOnly(int count)
{
    std::vector<bool> flags(static_cast<std::size_t>(count), false);
    flags[0] = true;
    return flags;
}

int GameConstants::SaturatingAdd(int a, int b)
{
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

int GameConstants::SaturatingMul(int a, int b)
{
    int product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a > 0) == (b > 0) ? INT_MAX : INT_MIN;
}

GameConstants& GameConstants::Instance()
{
    auto& instance = State().instance;
    if (!instance) instance = std::make_unique<GameConstants>();
    return *instance;
}

void GameConstants::LoadData()
{
    SaveDataProgress::LoadData();
}
void GameConstants::SaveData()
{
    SaveDataProgress::SaveData();
}

int& GameConstants::levelPerRankingScene()
{
    return State().levelPerRankingScene;
}
int& GameConstants::showAdsAfterLvl()
{
    return State().showAdsAfterLvl;
}
int& GameConstants::showInGameAdsAfterLvl()
{
    return State().showInGameAdsAfterLvl;
}
int& GameConstants::InGameAdsPerLevel()
{
    return State().InGameAdsPerLevel;
}
bool& GameConstants::canShowRatePenl()
{
    return State().canShowRatePenl;
}
float& GameConstants::moveSpeed_remoteVal()
{
    return State().moveSpeed_remoteVal;
}
bool& GameConstants::canShowMaxAds()
{
    return State().canShowMaxAds;
}
bool& GameConstants::canShowMaxAppopen()
{
    return State().canShowMaxAppopen;
}
bool& GameConstants::canShowAdmobeAds()
{
    return State().canShowAdmobeAds;
}
bool& GameConstants::canShowAdmobeAppopen()
{
    return State().canShowAdmobeAppopen;
}
int& GameConstants::aiWeakLvls()
{
    return State().aiWeakLvls;
}
bool& GameConstants::isEndingOn()
{
    return State().isEndingOn;
}
bool& GameConstants::firebaseLoaded()
{
    return State().firebaseLoaded;
}

int GameConstants::PreviousSelectedModle() const
{
    return CheckedIndex(previousSelectedModle, Fresh().previousSelectedModle, kModleCount,
                        "previousSelectedModle");
}

int GameConstants::CurSelectedModle() const
{
    return CheckedIndex(curSelectedModle, Fresh().curSelectedModle, kModleCount, "curSelectedModle");
}

int GameConstants::CurSelectedAnim() const
{
    return CheckedIndex(curSelectedAnim, Fresh().curSelectedAnim, kAnimationCount, "curSelectedAnim");
}

int GameConstants::RAds_UnlockModle(int index) const
{
    return ReadEntry(rAds_UnlockModle, Fresh().rAds_UnlockModle, index, "rAds_UnlockModle");
}

int GameConstants::RAds_UnlockAnimation(int index) const
{
    return ReadEntry(rAds_UnlockAnimation, Fresh().rAds_UnlockAnimation, index, "rAds_UnlockAnimation");
}

bool GameConstants::UnlockedModle(int index) const
{
    return ReadEntry(unlockedModle, Fresh().unlockedModle, index, "unlockedModle");
}

bool GameConstants::UnlockAnimation(int index) const
{
    return ReadEntry(unlockAnimation, Fresh().unlockAnimation, index, "unlockAnimation");
}

bool GameConstants::FinalActionUnlocked(int index) const
{
    return ReadEntry(finalActionUnlocked, Fresh().finalActionUnlocked, index, "finalActionUnlocked");
}

void GameConstants::SetRAds_UnlockModle(int index, int value)
{
    WriteEntry(rAds_UnlockModle, Fresh().rAds_UnlockModle, index, value, "rAds_UnlockModle");
}

void GameConstants::SetRAds_UnlockAnimation(int index, int value)
{
    WriteEntry(rAds_UnlockAnimation, Fresh().rAds_UnlockAnimation, index, value, "rAds_UnlockAnimation");
}

void GameConstants::SetUnlockedModle(int index, bool value)
{
    WriteEntry(unlockedModle, Fresh().unlockedModle, index, value, "unlockedModle");
}

void GameConstants::SetUnlockAnimation(int index, bool value)
{
    WriteEntry(unlockAnimation, Fresh().unlockAnimation, index, value, "unlockAnimation");
}

void GameConstants::SetFinalActionUnlocked(int index, bool value)
{
    WriteEntry(finalActionUnlocked, Fresh().finalActionUnlocked, index, value, "finalActionUnlocked");
}

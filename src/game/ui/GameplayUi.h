#pragma once

namespace Engine {
class GameObject;
}
class UiManager;

/// Builds the UI of the "Gameplay" scene under `canvas`, laid out for a 1080x1920 portrait
/// screen, and binds every field of the returned UiManager. Each control is a button whose
/// object name ends in "Button" and whose press is the only way into its operation:
/// - start screen: "TapToPlayButton" (StartGame, hides the start screen),
///   "RankingEventButton" (LoadEvent), and from the second level on "CustomizationButton"
///   (OpenCustomization), "LikesUpgradeButton" (UpgradeLikesIndex), "PrizeUpgradeButton"
///   (UpgradePrizeIndex);
/// - "SettingButton" (opens or folds the settings panel, ToggelSetting), and in the panel
///   "HypticsButton", "MusicButton", "SfxButton" (the switches), "CloseSettingButton"
///   (CloseSettingPanel, which takes the typed name), "ExitButton" (ExitPanel),
///   "ReloadGameButton" (LoadSplashScene);
/// - the dress-selection panel: "OptionAButton", "OptionBButton", "OptionCButton"
///   (UpdateDress 0, 1, 2), "ApplyButton" (ApplyDress); and, never shown to players,
///   "PreviousIndexButton" and "NextIndexButton";
/// - the offers: "PerfectDressApplyButton", "PerfectDressIgnoreButton",
///   "SpacialItemApplyButton", "SpacialItemIgnoreButton";
/// - the exit panel (also opened by the back key): "AcceptExitButton", "DeclineExitButton";
/// - the lost-level screen: "RematchButton" (ReMatch), "NextBattleButton" (NextBattle),
///   "RestartButton" (RestartLevel); the concept panel: "NextLevelButton" (NextLevel),
///   "ConceptUnlockRewardedButton" and, once revealed, "ConceptNextButton" (NewConceptUnlock);
/// - the rating panel: "Star1Button" to "Star5Button" (InappReviewManager.RateGame),
///   "CloseRatePanelButton" (CloseRatePanel); the model-guide panel:
///   "UseHerCollectionButton", "NoThanksButton".
/// Panels that block the game also carry a full-size "...BackdropButton" that does
/// nothing, so that taps do not reach the controls underneath.
/// The concepts and the guide's stars come from the content pack's Gameplay/Concepts.
/// The trigger volumes of the catwalk and the victory panel's contents are built elsewhere.
UiManager& BuildGameplayUi(Engine::GameObject& canvas);

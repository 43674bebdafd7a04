#pragma once

namespace Engine {
class GameObject;
}
class UiManager;

/// Builds the battle ending's objects of the "Gameplay" scene from the content pack
/// (Gameplay/Ending), laid out for a 1080x1920 portrait screen:
/// - on the UI's `actionSelectionPanel` (made under `canvas` when the UI has none): the
///   final-action panel with its countdown bar and the buttons "FinalAction1Button" to
///   "FinalAction4Button" (moves 0 to 3);
/// - on the UI's `winPanel` (likewise): the victory panel with its coin label, the
///   multiplier dial and its swinging pointer, "ClaimMultipliedButton" (rewarded) and
///   "ClaimButton" (plain);
/// - in the world at the end of the catwalk: the likes-counting ending with its camera,
///   dance spot, heart and likes bar, which takes over once the coins are collected.
/// Throws Engine::ContentError naming the field when the content is malformed.
void BuildBattleEndingUi(Engine::GameObject& canvas, UiManager& ui);

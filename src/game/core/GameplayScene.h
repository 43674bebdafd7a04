#pragma once

namespace Engine {
struct Scene;
class SceneManager;
} // namespace Engine

/// Builds the "Gameplay" scene from the content pack (Gameplay/Scene, Gameplay/Backdrops,
/// Gameplay/Names): the level controller with its catwalk, trigger volumes and gate sets,
/// both contestants, the cameras, the backdrops, the sounds and the UI objects.
void BuildGameplayScene(Engine::Scene& scene);

/// Registers the game's scenes in build order: "Splash" first, then "Gameplay" and "Event".
void RegisterGameScenes(Engine::SceneManager& scenes);

#pragma once

namespace Engine {
struct Scene;
}

/// The "Event" scene: the ranking event's own screen, reached every few levels. It shows
/// the player's stars and a leave button back to the catwalk.
void BuildEventScene(Engine::Scene& scene);

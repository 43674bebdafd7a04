#pragma once

namespace Engine {
struct Scene;
}

/// Builds the splash scene "Splash": its loading bar and loader, the frame-rate label and
/// the RELOAD button that shows the splash again.
void BuildSplashScene(Engine::Scene& scene);

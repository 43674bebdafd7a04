#pragma once

namespace Engine {
struct Scene;
}

/// Builds the "Customization" scene, loaded over the gameplay scene, for a 1080x1920
/// portrait screen: the preview character (one preview per base model of Models/Bases,
/// sprite "model_<base name>"), the model and animation lists with their page tabs, lock
/// marks, selection marks and ad buttons, bound to a CustomizationManager. Controls:
/// "ModelsTabButton", "AnimationsTabButton" (the two lists), "ModelPage1Button" to
/// "ModelPage2Button", "AnimPage1Button" to "AnimPage2Button" (pages), "Model<i>Button"
/// (i = 0 to 11), "Anim<i>Button" (i = 0 to 11), "BasicModelAdButton", "StarModelAdButton",
/// "BasicAnimAdButton", "StarAnimAdButton", "PremiumModel<k>AdButton" (k = 0 to 3, models 8
/// to 11), "PremiumAnim<i>AdButton" (i = 8 to 11), "CustomizationExitButton".
void BuildCustomizationScene(Engine::Scene& scene);

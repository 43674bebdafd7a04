#pragma once

#include "platform/engine/GameObject.h"

#include <string>
#include <string_view>

/// The level templates of the content pack ("Levels/<name>"), built once per process into
/// inactive prototypes that survive scene loads; contestants instantiate them.
///
/// A prototype's tree:
///   <name>            PlayerProperties
///     Model           Animator (its "Push" state fires "hit")
///     Bases/<base>    twelve base models, each with its four default garments
///     Choices/Option{A,B,C}  the outfit options, four garments each (hidden until worn)
class LevelTemplates
{
public:
    /// The prototype, or null (with a logged error) when the template is missing or malformed.
    static Engine::GameObject* Load(std::string_view name);
};

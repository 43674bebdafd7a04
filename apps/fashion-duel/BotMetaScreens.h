#pragma once

#include <functional>
#include <vector>

namespace Engine {
class Button;
}

namespace FashionDuel {

/// How a bot goes through the screens around the levels: once a level, from the start
/// screen, the customization screen (a tier video, an unlocked model, the moves list, an
/// unlocked move, done); the concept panel's super level once revealed; the model guide's
/// video. It reads only the pressable buttons, like the rest of the bot.
class BotMetaScreens
{
public:
    /// The button to press now on one of these screens, or null to let the bot go on as
    /// before. `draw(n)` is the bot's own draw of 0 to n - 1.
    Engine::Button* Choose(const std::vector<Engine::Button*>& live, int level, bool triesVideos,
                           const std::function<int(int)>& draw);

private:
    enum class Step
    {
        Video,
        Model,
        MovesTab,
        Move,
        Done,
    };
    int visitedLevel_ = -1;
    Step step_ = Step::Done;
    bool guideTried_ = false;
};

} // namespace FashionDuel

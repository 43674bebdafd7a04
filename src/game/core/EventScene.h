#pragma once

namespace Engine {
struct Scene;
}

/// The "Event" scene: the ranking ladder of content/Event/Ladder.json (opponents with their
/// star counts, the player's marker, the crowns, the leave button "LeaveButton" after 5 s)
/// and the dress-up panel of MetaManager. Malformed ladder content is a ContentError
/// naming the file and the field.
void BuildEventScene(Engine::Scene& scene);

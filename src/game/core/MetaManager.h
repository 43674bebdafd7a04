#pragma once

#include "game/core/LevelData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <vector>

namespace Engine {
class GameObject;
}

/// A small dress-up screen: puts garments on a model by category. Category 0 holds
/// dresses and tops, category 1 bottoms and accessories (its item panel has a sub-panel of
/// each), and every further category one kind of garment.
class MetaManager : public Engine::Component
{
public:
    /// Outfit sets: child c of a set's `dress` is its garment of category c.
    std::vector<MetaPlayerDresses> dresses;
    /// The garment worn per category.
    std::vector<Engine::Ref<Engine::GameObject>> defaultDress;
    Engine::Ref<Engine::GameObject> defaultBottom;
    Engine::Ref<Engine::GameObject> defaultAccesory;
    /// The base layer, hidden once a category-1 garment is put on.
    Engine::Ref<Engine::GameObject> bikni;
    /// One per category; category 1's has the bottoms (child 0) and accessories (child 1).
    std::vector<Engine::Ref<Engine::GameObject>> itemPanels;
    Engine::Ref<Engine::GameObject> selected_itemsPanel;
    int classIndex = 0;
    bool topWeared = false;

    /// Shows the item panel of category `btnIndex`.
    void UpdateClass(int btnIndex);
    /// Puts on the garment of the selected category from outfit set `btnIndex`.
    void UpdateDress(int btnIndex);
};

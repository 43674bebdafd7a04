/*
 * Runs the dress-up choices: UpdateClass selects a garment category and shows its panel, and
 * UpdateDress puts on that category's garment from a chosen outfit. They share classIndex, which
 * decides the slot UpdateDress changes, and topWeared, which a change in category 0 sets and the
 * category 1 panel reads. An index out of range logs a warning and changes nothing.
 */
#include "game/core/MetaManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <string_view>

namespace {

bool NameHas(const Engine::Ref<Engine::GameObject>& o, std::string_view part)
{
    return o && o->name().find(part) != std::string::npos;
}

void SetActive(const Engine::Ref<Engine::GameObject>& o, bool on)
{
    if (o) o->SetActive(on);
}

template <class V> bool InRange(const V& v, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

} // namespace

void MetaManager::UpdateClass(int btnIndex)
{
    if (!InRange(itemPanels, btnIndex)) {
        Engine::Debug::LogWarningFormat("MetaManager: no item panel for category {}", btnIndex);
        return;
    }
    classIndex = btnIndex;
    SetActive(selected_itemsPanel, false);
    // Category 1's sub-panel may have been the one on show; its panel goes with it.
    if (classIndex != 1 && InRange(itemPanels, 1)) SetActive(itemPanels[1], false);
    const auto& panel = itemPanels[static_cast<std::size_t>(classIndex)];
    SetActive(panel, true);
    selected_itemsPanel = panel;
    // The visible child becomes selected_itemsPanel, so the next call hides that child rather than
    // its parent.
    if (classIndex == 1 && panel) {
        Engine::GameObject* bottoms = panel->GetChild(0);
        Engine::GameObject* accessories = panel->GetChild(1);
        if (bottoms) bottoms->SetActive(topWeared);
        if (accessories) accessories->SetActive(!topWeared);
        if (Engine::GameObject* shown = topWeared ? bottoms : accessories) selected_itemsPanel = shown;
    }
}

void MetaManager::UpdateDress(int btnIndex)
{
    if (!InRange(dresses, btnIndex) || !dresses[static_cast<std::size_t>(btnIndex)].dress ||
        !InRange(defaultDress, classIndex)) {
        Engine::Debug::LogWarningFormat("MetaManager: no outfit {} for category {}", btnIndex, classIndex);
        return;
    }
    Engine::Ref<Engine::GameObject> next(
        dresses[static_cast<std::size_t>(btnIndex)].dress->GetChild(static_cast<std::size_t>(classIndex)));
    if (!next) {
        Engine::Debug::LogWarningFormat("MetaManager: outfit {} has no garment of category {}", btnIndex, classIndex);
        return;
    }
    auto& worn = defaultDress[static_cast<std::size_t>(classIndex)];
    if (classIndex == 0) {
        topWeared = NameHas(next, "top");
        // Hiding must precede the next line: a bottom picked in category 1 is both defaultDress[1]
        // and defaultBottom, and would otherwise end up hidden.
        if (InRange(defaultDress, 1) && NameHas(defaultDress[1], "bottom") && topWeared) SetActive(defaultDress[1], false);
        SetActive(defaultBottom, topWeared);
        SetActive(worn, false);
    } else if (classIndex == 1) {
        SetActive(bikni, false);
        // Choosing an accessory over a worn bottom keeps the bottom visible if category 0 holds a
        // top.
        if (NameHas(next, "bottom") || !NameHas(worn, "bottom"))
            SetActive(worn, false);
        else
            SetActive(worn, NameHas(defaultDress[0], "top"));
        (NameHas(next, "bottom") ? defaultBottom : defaultAccesory) = next;
    } else {
        SetActive(worn, false);
    }
    // Shown last, so picking the garment already worn leaves it on.
    next->SetActive(true);
    worn = next;
}

#include "platform/engine/UiHit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"

#include <algorithm>
#include <compare>

namespace Engine {

namespace {
std::uint32_t IndexIn(const std::vector<GameObject*>& list, const GameObject* object)
{
    return static_cast<std::uint32_t>(std::find(list.begin(), list.end(), object) - list.begin());
}
} // namespace

ButtonIndex& ButtonIndex::Get() { return Application::Current().Context<ButtonIndex>(); }

void ButtonIndex::Enabled(Button& button)
{
    std::erase_if(enabled_, [](const Entry& e) { return !e.anchor->target; });
    if (std::none_of(enabled_.begin(), enabled_.end(), [&](const Entry& e) { return e.button == &button; }))
        enabled_.push_back({button.anchor(), &button});
}

void ButtonIndex::Disabled(const Button& button)
{
    // A hook that activates the object again while it is being deactivated leaves the button
    // active and enabled with no second OnEnable: it stays listed (a hit test checks anyway).
    const bool stillLive = button.isActiveAndEnabled();
    std::erase_if(enabled_, [&](const Entry& e) { return (!stillLive && e.button == &button) || !e.anchor->target; });
}

std::size_t ButtonIndex::NodeAbove(const GameObject& parent)
{
    // From the front: a node goes in after those above it, so the shared ones come first.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].object == &parent) return i;
    return Resolve(parent);
}

std::size_t ButtonIndex::Resolve(const GameObject& object)
{
    // Worked out top-down, so that a rect is the same chain of RectIn as ScreenRect's.
    const GameObject* parent = object.parent();
    const std::size_t up = parent ? NodeAbove(*parent) : 0;
    const std::size_t pathBegin = paths_.size();
    bool reachable = object.activeSelf() && !object.IsDestroyQueued();
    bool interactable = true, blocksRaycasts = true, ignoresParents = false;
    object.ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
        if (!group.isActiveAndEnabled()) return;
        interactable = interactable && group.interactable;
        blocksRaycasts = blocksRaycasts && group.blocksRaycasts;
        ignoresParents = ignoresParents || group.ignoreParentGroups;
    });
    Rect above;
    if (parent) {
        const Node& p = nodes_[up];
        reachable = reachable && p.reachable;
        if (!ignoresParents) {
            interactable = interactable && p.interactable;
            blocksRaycasts = blocksRaycasts && p.blocksRaycasts;
        }
        above = p.rect;
        for (std::size_t i = p.pathBegin; i < p.pathEnd; ++i) {
            const std::uint32_t step = paths_[i];
            paths_.push_back(step);
        }
        paths_.push_back(IndexIn(parent->children(), &object));
    } else {
        World& world = CurrentWorld();
        const auto& scenes = world.Scenes();
        const Scene* scene = &object.scene();
        std::uint32_t rank = 0;
        while (rank < scenes.size() && scenes[rank].get() != scene) ++rank;
        reachable = reachable && (rank < scenes.size() || scene == &world.PersistentScene());
        above = Screen::Get().rect();
        paths_.push_back(rank);
        paths_.push_back(IndexIn(scene->roots, &object));
    }
    const auto* rect = object.GetComponent<RectTransform>();
    // Filled in place: a node built aside and copied in costs more than the rest of this.
    Node& node = nodes_.emplace_back();
    node.object = &object;
    node.rect = rect ? rect->RectIn(above) : above;
    node.pathBegin = pathBegin;
    node.pathEnd = paths_.size();
    node.hasRect = rect != nullptr;
    node.reachable = reachable;
    node.interactable = interactable;
    node.blocksRaycasts = blocksRaycasts;
    return nodes_.size() - 1;
}

void ButtonIndex::Collect(std::vector<UiHit::Target>& out)
{
    keyed_.clear();
    paths_.clear();
    nodes_.clear();
    // The order of the list does not matter: the sort below leaves no ties.
    for (const Entry& entry : enabled_) {
        if (!entry.anchor->target) continue;
        Button& button = *entry.button;
        if (!button.isActiveAndEnabled() || !button.interactable) continue;
        // Taps reach only what hangs from a scene through active objects none of which is
        // being destroyed, and what every group over it lets be pressed and reached.
        const Node& node = nodes_[Resolve(button.gameObject())];
        if (!node.reachable || !node.interactable || !node.blocksRaycasts || !node.hasRect) continue;
        keyed_.push_back({{&button, node.rect}, button.instanceId(), node.pathBegin, node.pathEnd});
    }
    // Draw order is the order of the paths: a parent's is a prefix of its children's.
    auto before = [&](const Keyed& a, const Keyed& b) {
        const auto* pa = paths_.data();
        const auto order =
            std::lexicographical_compare_three_way(pa + a.pathBegin, pa + a.pathEnd, pa + b.pathBegin, pa + b.pathEnd);
        return order != 0 ? order < 0 : a.id < b.id;
    };
    // The buttons rarely move between hit tests: last time's order is tried first. No two
    // entries tie, so a strictly rising sequence is the one order the sort would give.
    // Written in place: a push_back a button costs as much as the check.
    bool reused = order_.size() == keyed_.size();
    out.resize(keyed_.size());
    for (std::size_t i = 0; reused && i < order_.size(); ++i) {
        const Keyed& k = keyed_[order_[i]];
        reused = i == 0 || before(keyed_[order_[i - 1]], k);
        out[i] = k.target;
    }
    if (reused) return;
    order_.resize(keyed_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) { return before(keyed_[a], keyed_[b]); });
    for (std::size_t i = 0; i < order_.size(); ++i) out[i] = keyed_[order_[i]].target;
}

Button* UiHit::ButtonAt(Vec2 point)
{
    auto& index = ButtonIndex::Get();
    std::vector<Target>& targets = index.targets_;
    index.Collect(targets);
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (it->rect.Contains(point)) return it->button;
    return nullptr;
}

Button* UiHit::Tap(Vec2 point)
{
    Button* button = ButtonAt(point);
    return button && button->Press() ? button : nullptr;
}

void UiHit::Targets(std::vector<Target>& out) { ButtonIndex::Get().Collect(out); }

} // namespace Engine

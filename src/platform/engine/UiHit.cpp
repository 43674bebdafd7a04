#include "platform/engine/UiHit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RectTransform.h"

#include <algorithm>

namespace Engine {

namespace {
std::uint32_t IndexIn(const std::vector<GameObject*>& list, const GameObject* object)
{
    return static_cast<std::uint32_t>(std::find(list.begin(), list.end(), object) - list.begin());
}
} // namespace

ButtonIndex& ButtonIndex::Get() { return Application::Current().Context<ButtonIndex>(); }

void ButtonIndex::Register(Button& button) { buttons_.Add(button); }

void ButtonIndex::Collect(std::vector<UiHit::Target>& out)
{
    World& world = CurrentWorld();
    const auto& scenes = world.Scenes();
    keyed_.clear();
    paths_.clear();
    buttons_.ForEach([&](Button& button) {
        if (!button.isActiveAndEnabled() || !button.IsInteractable()) return;
        const GameObject& object = button.gameObject();
        // Taps reach only what hangs from a scene through active objects none of which is
        // being destroyed.
        chain_.clear();
        for (const GameObject* o = &object; o; o = o->parent()) {
            if (!o->activeSelf() || o->IsDestroyQueued()) return;
            chain_.push_back(o);
        }
        if (!CanvasGroup::AllowsRaycasts(object)) return;
        auto* rect = object.GetComponent<RectTransform>();
        if (!rect) return;
        const Scene* scene = &chain_.back()->scene();
        std::uint32_t rank = 0;
        while (rank < scenes.size() && scenes[rank].get() != scene) ++rank;
        if (rank == scenes.size() && scene != &world.PersistentScene()) return;
        const std::size_t begin = paths_.size();
        paths_.push_back(rank);
        paths_.push_back(IndexIn(scene->roots, chain_.back()));
        for (std::size_t i = chain_.size() - 1; i > 0; --i)
            paths_.push_back(IndexIn(chain_[i]->children(), chain_[i - 1]));
        keyed_.push_back({{&button, rect->ScreenRect()}, button.instanceId(), begin, paths_.size()});
    });
    // Draw order is the order of the paths: a parent's is a prefix of its children's.
    std::sort(keyed_.begin(), keyed_.end(), [&](const Keyed& a, const Keyed& b) {
        const auto* pa = paths_.data();
        if (std::lexicographical_compare(pa + a.pathBegin, pa + a.pathEnd, pa + b.pathBegin, pa + b.pathEnd))
            return true;
        if (std::lexicographical_compare(pa + b.pathBegin, pa + b.pathEnd, pa + a.pathBegin, pa + a.pathEnd))
            return false;
        return a.id < b.id;
    });
    out.clear();
    for (auto& k : keyed_) out.push_back(k.target);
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

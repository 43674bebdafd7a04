#include "play/window/AdLayer.h"

#include "monetization/sdk/MobileToast.h"
#include "platform/engine/Application.h"
#include "play/window/Art.h"
#include "play/window/Painter.h"
#include "play/window/TextCache.h"

#include <algorithm>

namespace FashionDuel::Play {

void AdLayer::Draw(Painter& p, TextCache& text)
{
    const Engine::Vec2 screen = p.viewport().screen;
    views_ = VisibleAdViews(screen);
    for (const auto& view : views_) {
        p.Rect(view.rect, Hex(0xf4f1ea));
        const Engine::Rect inner{view.rect.x + 6, view.rect.y + 6, view.rect.width - 12, view.rect.height - 12};
        p.Rect(inner, view.mrec ? Hex(0x2f6fd6) : Hex(0x3a3a4a));
        text.Draw(p, view.label, inner, view.mrec ? 56.0f : 44.0f, Hex(0xffffff));
        // The small mark every network puts in a corner of its creative.
        p.Rect({view.rect.x + view.rect.width - 44, view.rect.y, 44, 30}, Hex(0xffd24a));
        text.Draw(p, "Ad", {view.rect.x + view.rect.width - 44, view.rect.y, 44, 30}, 22, Hex(0x1b1b1b));
    }

    // Toasts stack upwards from near the bottom, the newest lowest, as Android shows them.
    const double now = Engine::Application::Current().Time().realtime();
    auto toasts = Monetization::Runtime::Utilities::MobileToast::Visible(now);
    float y = screen.y - 320;
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
        const float width = std::min(screen.x - 120, 60.0f + 26.0f * static_cast<float>(it->message.size()));
        const Engine::Rect box{(screen.x - width) / 2, y - 110, width, 110};
        p.RoundRect(box, 55, Hex(0x323232, 0.92f));
        text.Draw(p, it->message, box, 40, Hex(0xffffff));
        y -= 130;
    }
    p.Flush();
}

} // namespace FashionDuel::Play

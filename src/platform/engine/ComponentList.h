#pragma once

#include "platform/engine/Object.h"

#include <memory>
#include <vector>

namespace Engine {

/// The components an engine system serves, in the order they registered, held by anchor
/// so that a destroyed component simply drops out. Registering or destroying components
/// while the list is being walked is defined: new entries are first visited by the next
/// walk, destroyed ones are skipped.
template <class T> class ComponentList
{
public:
    void Add(T& component) { entries_.push_back({component.anchor(), &component}); }

    /// Calls `visit` on each live entry that was registered when the walk began.
    template <class F> void ForEach(F&& visit)
    {
        if (walking_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.anchor->target; });
        ++walking_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries_[i].anchor->target) continue;
            T* component = entries_[i].component;
            visit(*component);
        }
        --walking_;
    }

    /// The live entries, in registration order.
    std::vector<T*> Live() const
    {
        std::vector<T*> out;
        for (auto& e : entries_)
            if (e.anchor->target) out.push_back(e.component);
        return out;
    }

private:
    struct Entry
    {
        std::shared_ptr<Anchor> anchor;
        T* component;
    };
    std::vector<Entry> entries_;
    int walking_ = 0;
};

} // namespace Engine

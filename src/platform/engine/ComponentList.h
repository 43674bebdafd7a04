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
    template <class F> void ForEach(F&& visit) const
    {
        {
            // A visit that throws must not leave the list walked for ever (it would stop dropping).
            struct Walk
            {
                int& depth;
                explicit Walk(int& d) : depth(d) { ++depth; }
                ~Walk() { --depth; }
            } walk(walking_);
            const std::size_t count = entries_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!entries_[i].anchor->target) {
                    sawDead_ = true;
                    continue;
                }
                T* component = entries_[i].component;
                visit(*component);
            }
        }
        DropDead();
    }

    /// Entries held, dead ones included until a walk that met them drops them.
    std::size_t Held() const { return entries_.size(); }

private:
    // Scenes come and go all run long: a list that kept its dead would make every walk slower.
    // Dropped once the walk that met them is done, so that a walk looks at each entry once.
    void DropDead() const
    {
        if (walking_ != 0 || !sawDead_) return;
        sawDead_ = false;
        std::erase_if(entries_, [](const Entry& e) { return !e.anchor->target; });
    }

    struct Entry
    {
        std::shared_ptr<Anchor> anchor;
        T* component;
    };
    mutable std::vector<Entry> entries_;
    mutable int walking_ = 0;
    mutable bool sawDead_ = false;
};

} // namespace Engine

#pragma once

#include "platform/engine/Application.h"

/// The static `Instance` of a scene controller: set when it wakes, cleared when it is
/// destroyed, and kept in the process context so that every test starts without one.
template <class T> class SceneInstance
{
public:
    static T* Get() { return Slot(); }
    /// Makes `self` the instance; with `keepFirst`, only while there is none.
    static void Set(T* self, bool keepFirst = false)
    {
        T*& slot = Slot();
        if (!keepFirst || !slot) slot = self;
    }
    static void Clear(const T* self)
    {
        T*& slot = Slot();
        if (slot == self) slot = nullptr;
    }

private:
    struct State
    {
        T* instance = nullptr;
    };
    static T*& Slot() { return Engine::Application::Current().Context<State>().instance; }
};

#pragma once

#include "monetization/sdk/TypeName.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"

/// Base of the game's persistent singleton components: `T` derives from
/// `GenericSingletonClass<T>`. The first `T` to wake up is the instance and survives scene
/// loads; any later one destroys its own scene object. A derived class that wakes up on its
/// own calls `GenericSingletonClass<T>::Awake()` first and does nothing more when
/// `IsDuplicate()` then holds.
template <class T> class GenericSingletonClass : public Engine::Component
{
public:
    /// The live instance: the stored one, else one found in the loaded scenes, else a new
    /// scene object named after `T` carrying a new `T`.
    static T* Instance()
    {
        Engine::Ref<T>& instance = Slot().instance;
        if (!instance) {
            if (T* found = Engine::FindFirst<T>()) {
                instance = found;
            } else {
                T& created = Engine::CreateGameObject(Monetization::Runtime::Utilities::TypeName<T>())
                                 .template AddComponent<T>();
                instance = &created;
            }
        }
        return instance.Get();
    }

protected:
    void Awake() override
    {
        Engine::Screen::Get().sleepTimeout = Engine::Screen::NeverSleep;
        Engine::Ref<T>& instance = Slot().instance;
        if (instance && instance.Get() != this) {
            duplicate_ = true;
            Engine::Destroy(&gameObject());
            return;
        }
        instance = static_cast<T*>(this);
        Engine::KeepAcrossScenes(gameObject());
    }

    bool IsDuplicate() const { return duplicate_; }

private:
    struct InstanceSlot
    {
        Engine::Ref<T> instance;
    };
    static InstanceSlot& Slot() { return Engine::Application::Current().Context<InstanceSlot>(); }

    bool duplicate_ = false;
};

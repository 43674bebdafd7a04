#pragma once

#include "platform/partners/Partners.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Partners {

/// A Java object handed out by the bridge (an activity, a toast, a context). Id 0 is null.
struct AndroidObject
{
    std::uint64_t id = 0;
    std::string className;

    explicit operator bool() const { return id != 0; }
};

/// What crosses the bridge: nothing (void or null), the Java primitives the system passes,
/// a string, a long array (vibration patterns) or an object.
using AndroidValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string,
                                  std::vector<std::int64_t>, AndroidObject>;

/// A failed Java call: unknown class, method or field, wrong arguments, or an exception
/// thrown on the Java side.
class AndroidException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The engine's bridge to Java classes on Android: static methods and fields of a class
/// named by its fully qualified name, and instance methods of the objects they return.
/// Any thread may call it. A failing call throws AndroidException; the null bridge (no
/// Android underneath) answers every call with nothing.
class IAndroidBridge
{
public:
    virtual ~IAndroidBridge() = default;

    static IAndroidBridge& Null();

    virtual AndroidValue CallStatic(std::string_view className, std::string_view method,
                                    std::span<const AndroidValue> args) = 0;
    virtual AndroidValue GetStatic(std::string_view className, std::string_view field) = 0;
    virtual AndroidValue Call(const AndroidObject& object, std::string_view method,
                              std::span<const AndroidValue> args) = 0;
    /// Hands a Java object back, as dropping its handle does.
    virtual void Release(const AndroidObject& object) = 0;
    /// The activity's runOnUiThread: `action` runs later on the Android UI thread, where
    /// widgets such as toasts must be made. An exception it throws stays on that thread.
    virtual void RunOnUiThread(const AndroidObject& activity, std::function<void()> action) = 0;
};

/// The class that hosts the engine on Android; its static field "currentActivity" is the
/// running activity.
inline constexpr std::string_view kPlayerClass = "org.fashionduel.engine.PlayerActivity";

/// A handle to one Java class. It names the class and reaches it through whichever bridge
/// is installed when a call is made, so a handle kept for the whole process stays valid.
class AndroidClass
{
public:
    explicit AndroidClass(std::string className) : className_(std::move(className)) {}

    const std::string& name() const { return className_; }

    AndroidValue CallStatic(std::string_view method, std::initializer_list<AndroidValue> args = {}) const
    {
        return Get<IAndroidBridge>().CallStatic(className_, method, std::span(args.begin(), args.size()));
    }
    AndroidValue GetStatic(std::string_view field) const
    {
        return Get<IAndroidBridge>().GetStatic(className_, field);
    }

private:
    std::string className_;
};

/// The bridge that is there when no Android is: every call does nothing and returns nothing.
class NullAndroidBridge : public IAndroidBridge
{
public:
    AndroidValue CallStatic(std::string_view, std::string_view, std::span<const AndroidValue>) override
    {
        return {};
    }
    AndroidValue GetStatic(std::string_view, std::string_view) override { return {}; }
    AndroidValue Call(const AndroidObject&, std::string_view, std::span<const AndroidValue>) override
    {
        return {};
    }
    void Release(const AndroidObject&) override {}
    void RunOnUiThread(const AndroidObject&, std::function<void()>) override {}
};

inline IAndroidBridge& IAndroidBridge::Null()
{
    static NullAndroidBridge bridge;
    return bridge;
}

} // namespace Partners

/*
 * Numbers engine objects uniquely and tells weak references when one is destroyed.
 */
#include "platform/engine/Object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

namespace Detail {
thread_local CloneContext* t_cloneContext = nullptr;
}

Object::Object() : Object(std::string{}) {}

Object::Object(std::string name)
    : name_(std::move(name)), id_(g_nextId++) {}

// Delegating leaves out the other's anchor, rename count and orphaned state.
Object::Object(const Object& other) : Object(other.name_) {}

Object::~Object()
{
    if (anchor_) anchor_->target = nullptr;
}

} // namespace Engine

#pragma once
// The one call path of the procedural command set: a method called on an object that may be null.

#include <functional>
#include <type_traits>
#include <utility>

namespace kestrel {

// Calls `method` on *object with `args`, through the object's own class (a virtual method runs
// the override). A null object calls nothing and returns the result type's empty value (0,
// 0.0, "", null): null is outside every command's contract and must not crash it.
template <class Ptr, class Method, class... Args>
auto CallOn(const Ptr& object, Method method, Args&&... args) {
    using Result = std::invoke_result_t<Method, decltype(*object), Args...>;
    if (!object) return Result{};  // no object: nothing to call
    return std::invoke(method, *object, std::forward<Args>(args)...);
}

}  // namespace kestrel

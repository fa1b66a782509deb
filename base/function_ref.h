// A callback that borrows its callable instead of owning it: no allocation, and no template at the receiving end.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace base {

template <class Signature>
class FunctionRef;

// For parameters only: it must not outlive the callable that it was made from.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
public:
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
                 std::is_invocable_r_v<Result, Callable&, Args...>)
    FunctionRef(Callable&& callable [[clang::lifetimebound]])
        : callable_((void*)std::addressof(callable)), call_([](void* erased, Args... args) -> Result {
              return static_cast<Result>((*(std::remove_reference_t<Callable>*)erased)(std::forward<Args>(args)...));
          }) {}

    Result operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void* callable_;
    Result (*call_)(void*, Args...);
};

} // namespace base

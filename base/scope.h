// Clean-up that happens on every way out of a scope, and the visitor helper for std::variant.
#pragma once

#include <utility>

namespace base {

// Runs an action when the scope ends, unless it was cancelled: `base::OnExit undo{[&] { free_block(block); }};`
template <class Action>
class [[nodiscard]] OnExit {
public:
    explicit OnExit(Action action) : action_(std::move(action)) {}
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

    ~OnExit() {
        if (armed_)
            action_();
    }

    void cancel() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

// `std::visit(base::Overloaded{[](A) { … }, [](B) { … }}, choice)`
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

} // namespace base

// The kernel's one stack, its lock, and the way to wait for the thread "netd" that drives it. For use within src/net.
#pragma once

#include <type_traits>

#include "base/function_ref.h"
#include "base/scope.h"
#include "net/stack.h"
#include "sched/mutex.h"

namespace net {

// Empty until the first card comes, and never again.
extern sched::mutex::Mutex<std::optional<Stack>> STACK;

using StackGuard = sched::mutex::Mutex<std::optional<Stack>>::Guard;

// The lock is held for one pass of "netd" or one socket call, while sleeping for it and being woken costs a switch each
// way and an interrupt between processors: a taker that finds it held spins a while before it sleeps.
StackGuard lock_stack();

// Wakes those who wait for a socket that changed.
void wake_socket_waiters(const tcp::Changes& changes);

// Runs a step under the lock, sends the TCP segments that it produced and wakes whoever waits for a socket that it
// changed. Without a stack it gives `missing`.
template <class Step, class Answer = std::invoke_result_t<Step, Stack&>>
Answer with_stack(Step step, std::type_identity_t<Answer> missing) {
    const auto stack = lock_stack();
    if (!*stack)
        return missing;

    const base::OnExit flush{[&] {
        (*stack)->flush_tcp();
        wake_socket_waiters((*stack)->tcp.take_changes());
    }};
    return step(**stack);
}

// For a step without an answer. Says whether there is a stack.
inline bool with_stack(base::FunctionRef<void(Stack&)> step) {
    const auto answering = [&](Stack& stack) {
        step(stack);
        return true;
    };
    return with_stack(answering, false);
}

// Tests the condition under the lock whenever the network has made progress, and sleeps without it in between. False
// when the time is up first, or the calling process gets a signal. A condition on one socket names it, and is then
// tested again only when that socket has changed, so that waiters of others cost nothing.
bool wait_for(base::FunctionRef<bool(Stack&)> condition, uint64_t timeout_ms,
              std::optional<tcp::Id> socket = std::nullopt);

} // namespace net

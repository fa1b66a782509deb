// Slow work that the desktop hands to a short-lived thread. Only the latest request matters, so one thread at a time
// does the work, and a request that it has not begun yet is replaced by the next. However fast requests come, threads
// do not pile up, and an old result never overtakes a new one.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "sched/sched.h"
#include "sync/spin_lock.h"

namespace gui::runtime {

template <typename Request = sync::Nothing>
class Errand {
public:
    // With a delay, requests that follow each other closely are done as one.
    constexpr Errand(std::string_view thread_name, void (*work)(Request), uint64_t delay_ms = 0)
        : thread_name_(thread_name), work_(work), delay_ms_(delay_ms) {}

    void request(Request request = {}) {
        {
            const auto state = state_.lock();
            state->waiting = std::move(request);
            if (std::exchange(state->running, true))
                return;
        }
        if (!sched::spawn_detached(thread_name_, [this] { run(); }))
            state_.lock()->running = false;
    }

    bool is_running() { return state_.lock()->running; }

private:
    struct State {
        std::optional<Request> waiting;
        bool running = false;
    };

    void run() {
        do {
            if (delay_ms_ > 0)
                sched::sleep_ms(delay_ms_);
            Request taken = *std::exchange(state_.lock()->waiting, std::nullopt);
            work_(std::move(taken));
        } while (has_more());
    }

    bool has_more() {
        const auto state = state_.lock();
        state->running = state->waiting.has_value();
        return state->running;
    }

    std::string_view thread_name_;
    void (*work_)(Request);
    uint64_t delay_ms_;
    sync::SpinLock<State> state_;
};

} // namespace gui::runtime

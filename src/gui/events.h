// The events that a window's program receives, and the queue in which they wait for it.
#pragma once

#include <array>
#include <optional>

#include "abi/window.h"
#include "drivers/key_event.h"

namespace gui {

using drivers::keyboard::KeyEvent;
using drivers::keyboard::KeyKind;

// The code that a program receives for a key, or 0 for a key that programs do not get.
uint32_t key_code(const KeyEvent& key);

namespace app {

using Event = abi::WindowEvent;

// The desktop's end of the way to a window's program.
class EventSink {
public:
    virtual ~EventSink() = default;

    virtual void push(const Event& event) = 0;

    // Ends the connection. From now on the program reads nothing but close requests.
    virtual void close() = 0;
    virtual bool is_closed() const = 0;
};

// Events, oldest first. A program that does not read costs a fixed amount of memory and misses events.
class EventQueue {
public:
    static constexpr size_t CAPACITY = 256;

    // A pointer move replaces a move at the end of the queue, so a slow reader gets only the latest position.
    void push(const Event& event);

    std::optional<Event> pop();

    bool empty() const { return count_ == 0; }

private:
    Event& at(size_t position) { return ring_[(oldest_ + position) % CAPACITY]; }

    std::array<Event, CAPACITY> ring_{};
    size_t oldest_ = 0;
    size_t count_ = 0;
};

} // namespace app
} // namespace gui

// A program's window, and the clipboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "abi/window.h"
#include "gfx/canvas.h"
#include "user/src/sys.h"

namespace kovra::gui {

using Event = abi::WindowEvent;

// Draw the whole frame on `canvas()` and call `present`, which sends only what has changed since the last one.
class Window {
public:
    static Result<Window> create(uint32_t width, uint32_t height, std::string_view title);

    Window(Window&& other) noexcept;
    Window& operator=(Window&&) = delete;
    ~Window() { close(); }

    int32_t width() const { return surface_.width; }
    int32_t height() const { return surface_.height; }
    gfx::canvas::Surface& surface() { return surface_; }
    gfx::canvas::Canvas canvas() { return surface_.canvas(); }

    // A frame that the desktop refuses, as it does while the user is resizing the window, is sent again next time.
    void present();

    // The next event; nothing when none comes in time.
    Result<std::optional<Event>> next_event(uint64_t timeout_ms);

    // The same, for programs that treat a failure like a time-out.
    std::optional<Event> event(uint64_t timeout_ms) { return next_event(timeout_ms).value_or(std::nullopt); }

    // Returns when an event waits or the time is up, and leaves the event where it is.
    void poll(uint64_t timeout_ms);

    // The answer to EVENT_RESIZED. It keeps what still fits of the picture.
    void resize(uint32_t width, uint32_t height);

    // Only the Education app may turn it on.
    Result<> set_kiosk(bool on);

    void close();

private:
    Window(uint64_t id, int32_t width, int32_t height) : id_(id), surface_(width, height) {}

    gfx::canvas::Rect changed_area() const;

    std::optional<uint64_t> id_;
    gfx::canvas::Surface surface_;

    // What the desktop shows; empty when that is unknown.
    gfx::png::Image presented_;
};

// Empty when it cannot be read.
std::string clipboard_get();
Result<> clipboard_set(std::string_view text);

} // namespace kovra::gui

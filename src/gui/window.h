// One window of a program, and where its parts lie on the screen. Guarded by the desktop lock.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "gui/events.h"
#include "gui/metrics.h"

namespace gui {

using WindowId = uint64_t;

constexpr uint8_t DESKTOP_COUNT = 2;

// The part of the work area that a snapped window fills.
enum class Side : uint8_t { Maximized, Left, Right };

struct Window {
    std::string title;

    // The client area, as the program last presented it.
    Image pixels;

    WindowId id = 0;

    // The id of the owning process, and the uid that its window is charged to (`WindowPool`).
    uint64_t owner = 0;
    uint32_t owner_uid = 0;

    // The top-left corner of the frame.
    int32_t x = 0;
    int32_t y = 0;

    std::shared_ptr<app::EventSink> channel;

    // The frame's corner and the client size to return to after snapping or kiosk mode.
    std::optional<Rect> restore;

    bool visible = true;

    // Kiosk mode: the client covers the whole screen, without decorations.
    bool full_frame = false;

    // Hidden only because its virtual desktop is not the current one.
    bool parked = false;

    std::optional<Side> snap;
    uint8_t desktop = 0;

    static int32_t corner_radius() { return sized(12, 20); }
    static int32_t button_diameter() { return sized(12, 16); }
    static int32_t button_pitch() { return sized(21, 28); }

    int32_t client_w() const { return pixels.width; }
    int32_t client_h() const { return pixels.height; }

    Rect title_bar() const { return {x, y, client_w(), full_frame ? 0 : title_height()}; }
    Rect client() const { return {x, y + title_bar().h, client_w(), client_h()}; }
    Rect frame() const { return {x, y, client_w(), title_bar().h + client_h()}; }

    // The close button is always whole: in a narrow window it moves towards the middle of the bar. The other two are
    // there only where they fit whole beside it.
    Rect close_button() const {
        const int32_t diameter = button_diameter();
        const int32_t margin = std::clamp((client_w() - diameter) / 2, 0, diameter);
        return {x + margin, y + (title_height() - diameter) / 2, diameter, diameter};
    }

    std::optional<Rect> minimize_button() const { return button_beside_close(1); }
    std::optional<Rect> maximize_button() const { return button_beside_close(2); }

    Rect resize_handle() const {
        const int32_t side = scaled(18);
        return {x + client_w() - side, y + frame().h - side, side, side};
    }

    // Everything that drawing the window can touch: the frame and its shadow.
    Rect footprint() const { return full_frame ? frame() : shadow_reach(frame(), shadow_size()); }

    // The part that surely hides whatever lies behind it.
    Rect opaque_interior() const { return full_frame ? frame() : frame().inset(corner_radius()); }

    // All that hides what lies behind it: the frame but for its rounded corners, as two bands that cross.
    std::array<Rect, 2> opaque_parts() const {
        const Rect whole = frame();
        const int32_t radius = full_frame ? 0 : corner_radius();
        return {Rect{whole.x + radius, whole.y, whole.w - 2 * radius, whole.h},
                Rect{whole.x, whole.y + radius, whole.w, whole.h - 2 * radius}};
    }

    void send(const app::Event& event) const {
        if (channel)
            channel->push(event);
    }

    // Sends a pointer event for a point on the screen.
    void send_pointer(abi::EventKind kind, Point at, uint32_t button = 0, uint32_t value = 0) const {
        send({kind, at.x - client().x, at.y - client().y, button, value});
    }

    void send_resized() const { send({abi::EVENT_RESIZED, client_w(), client_h()}); }

private:
    std::optional<Rect> button_beside_close(int32_t place) const {
        const Rect button = close_button().offset(place * button_pitch(), 0);
        return button.right() <= x + client_w() ? std::optional{button} : std::nullopt;
    }
};

} // namespace gui

// The window calls, and the comparison of frames that keeps a present small.
#include "user/src/gui.h"

#include <algorithm>

#include "base/utf8.h"

namespace kovra::gui {

using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using sys::Call;

Result<Window> Window::create(uint32_t width, uint32_t height, std::string_view title) {
    return Window(TRY(sys::call(Call::WinCreate, width, height, title)), width, height);
}

Window::Window(Window&& other) noexcept
    : id_(std::exchange(other.id_, std::nullopt)), surface_(std::move(other.surface_)),
      presented_(std::move(other.presented_)) {}

Rect Window::changed_area() const {
    Rect area;
    for (int32_t y = 0; y < height(); ++y) {
        const auto row = std::span{surface_.pixels}.subspan(size_t(y) * width(), width());
        const auto old_row = std::span{presented_.pixels}.subspan(size_t(y) * width(), width());
        if (std::ranges::equal(row, old_row))
            continue;

        const auto left = std::ranges::mismatch(row, old_row).in1 - row.begin();
        const auto right = row.rend() - std::mismatch(row.rbegin(), row.rend(), old_row.rbegin()).first;
        area = area.union_({static_cast<int32_t>(left), y, static_cast<int32_t>(right - left), 1});
    }
    return area;
}

void Window::present() {
    constexpr int32_t LONGEST_PACKED_SIDE = 0xFFFF;

    if (!id_)
        return;

    if (presented_.pixels.empty() || std::max(width(), height()) > LONGEST_PACKED_SIDE) {
        if (sys::call(Call::WinPresent, *id_, surface_.pixels.data(), width(), height()))
            presented_ = surface_;
        return;
    }

    const Rect area = changed_area();
    const uint64_t size = uint64_t(width()) << 32 | height();
    const uint64_t packed = uint64_t(area.x) << 48 | uint64_t(area.y) << 32 | uint64_t(area.w) << 16 | area.h;
    if (!area.empty() && sys::call(Call::WinPresentRect, *id_, surface_.pixels.data(), size, packed))
        Canvas::over(presented_).blit(surface_, area, area.x, area.y);
}

Result<std::optional<Event>> Window::next_event(uint64_t timeout_ms) {
    Event event;
    if (TRY(sys::call(Call::WinEvent, id_.value_or(0), &event, timeout_ms)) == 0)
        return std::nullopt;
    return event;
}

void Window::poll(uint64_t timeout_ms) {
    abi::PollEntry entry{static_cast<uint32_t>(id_.value_or(0)), abi::PollEntry::WINDOW, 0};
    sys::call_unchecked(Call::Poll, &entry, 1, timeout_ms);
}

void Window::resize(uint32_t width, uint32_t height) {
    gfx::canvas::Surface resized(std::max(width, 1u), std::max(height, 1u));
    resized.canvas().blit(surface_, canvas().bounds(), 0, 0);
    surface_ = std::move(resized);

    // Even at the same size: the desktop may have cut the picture short on the way.
    presented_ = {};
}

Result<> Window::set_kiosk(bool on) {
    TRY(sys::call(Call::SetKiosk, id_.value_or(0), on));
    return {};
}

void Window::close() {
    if (const auto id = std::exchange(id_, std::nullopt))
        sys::call_unchecked(Call::WinClose, *id);
}

std::string clipboard_get() {
    std::string text(abi::MAX_CLIPBOARD_BYTES, '\0');
    text.resize(sys::call(Call::Clipboard, abi::ClipboardOperation::Get, text).value_or(0));
    return base::utf8::lossy(text);
}

Result<> clipboard_set(std::string_view text) {
    TRY(sys::call(Call::Clipboard, abi::ClipboardOperation::Set, text));
    return {};
}

} // namespace kovra::gui

// These check and copy what the program passed, with no lock held; gui/app.h does the rest.
#include "kernel/syscall/windows.h"

#include "base/math.h"
#include "fs/vfs.h"
#include "gui/app.h"
#include "gui/compositor.h"
#include "gui/graphics.h"
#include "kernel/education.h"
#include "kernel/pipe.h"
#include "kernel/syscall/caller.h"
#include "kernel/users.h"
#include "memory/address_space.h"

namespace kernel::syscall {
namespace {

using gui::Rect;

constexpr uint64_t MAX_FRAME_PIXELS = 1 << 24;
constexpr uint64_t LARGEST_NEW_WINDOW_PIXELS = abi::MAX_WINDOW_WIDTH * abi::MAX_WINDOW_HEIGHT;
constexpr uint64_t MAX_SETTING_BYTES = 4096;

// The whole of a program's pixel buffer.
Result<Rect> frame_of(uint64_t width, uint64_t height) {
    const uint64_t pixels = base::saturating_mul(width, height);
    if (pixels == 0 || pixels > MAX_FRAME_PIXELS)
        return std::unexpected(Errno::Invalid);
    return Rect(0, 0, width, height);
}

Result<gui::Image> copy_pixels(uint64_t window, UserIn<uint32_t> buffer, const Rect& frame, const Rect& area) {
    // A very large copy is made only for a window that can take it, rather than to be refused afterwards.
    if (uint64_t(area.area()) > LARGEST_NEW_WINDOW_PIXELS) {
        if (!memory::user_range_accessible(buffer.address, frame.area() * sizeof(uint32_t), false))
            return std::unexpected(Errno::BadAddress);
        TRY(gui::app::check_client(current().pid, window, frame.w, frame.h));
    }

    gui::Image block = TRY_OR(gui::try_image(area.w, area.h), Errno::NoMemory);

    // Whole rows follow each other in the buffer, so they come in one piece.
    const int32_t rows_at_once = area.w == frame.w ? area.h : 1;
    for (int32_t row = 0; row < area.h; row += rows_at_once) {
        const uint64_t offset = (uint64_t(area.y + row) * frame.w + area.x) * sizeof(uint32_t);
        const UserIn<uint32_t> source{base::saturating_add(buffer.address, offset)};
        TRY(source.read_into(std::span{block.pixels}.subspan(row * area.w, rows_at_once * area.w)));
    }
    return block;
}

bool may_use_kiosk_mode() {
    return current().pid == education::APP_PID && education::is_on();
}

bool may_change_settings() {
    const std::optional<users::Session> session = users::current_session();
    return current().uid == users::ROOT_UID || (session && session->uid == current().uid);
}

// Nothing but a window ever has to be waited for.
bool poll_ready(const abi::PollEntry& entry) {
    return entry.kind != abi::PollEntry::WINDOW || gui::app::has_event(current().pid, entry.id);
}

} // namespace

// A title is kept whole: the title bar shows as much as its width allows and ends a longer one in "…", and the dock
// knows an app's window by its whole title.
SysResult sys_win_create(uint64_t width, uint64_t height, UserText title) {
    std::string text = TRY(title.read_lossy(abi::MAX_TITLE_BYTES));
    return gui::app::create(current().pid, current().uid, width, height, std::move(text));
}

SysResult sys_win_present(uint64_t window, UserIn<uint32_t> pixels, uint64_t width, uint64_t height) {
    const Rect frame = TRY(frame_of(width, height));
    TRY(gui::app::present(current().pid, window, TRY(copy_pixels(window, pixels, frame, frame))));
    return 0;
}

SysResult sys_win_present_rect(uint64_t window, UserIn<uint32_t> pixels, uint64_t packed_size, uint64_t packed_rect) {
    const Rect frame = TRY(frame_of(base::bits(packed_size, 32, 32), base::bits(packed_size, 0, 32)));
    const Rect area(base::bits(packed_rect, 48, 16), base::bits(packed_rect, 32, 16), base::bits(packed_rect, 16, 16),
                    base::bits(packed_rect, 0, 16));
    if (area.empty() || !gui::encloses(frame, area))
        return std::unexpected(Errno::Invalid);

    gui::Image block = TRY(copy_pixels(window, pixels, frame, area));
    TRY(gui::app::present_rect(current().pid, window, frame.w, frame.h, {area.x, area.y}, std::move(block)));
    return 0;
}

SysResult sys_win_event(uint64_t window, UserOut<abi::WindowEvent> event, uint64_t timeout_ms) {
    const auto next = TRY(gui::app::next_event(current().pid, window, std::min(timeout_ms, abi::MAX_SLEEP_MS)));
    if (!next)
        return 0;

    TRY(event.write(*next));
    return 1;
}

SysResult sys_win_close(uint64_t window) {
    TRY(gui::app::close(current().pid, window));
    return 0;
}

SysResult sys_set_kiosk(uint64_t window, uint64_t on) {
    if (on != 0 && !may_use_kiosk_mode())
        return std::unexpected(Errno::NotPermitted);

    TRY(gui::app::set_kiosk(current().pid, window, on != 0));
    return 0;
}

SysResult sys_poll(UserIn<abi::PollEntry> entries, uint64_t count, uint64_t timeout_ms) {
    if (count == 0 || count > abi::MAX_POLL_ENTRIES)
        return std::unexpected(Errno::Invalid);

    std::vector<abi::PollEntry> polled(count);
    TRY(entries.read_into(polled));

    int64_t ready = 0;
    pipe::POLL.wait_timeout(timeout_ms, [&] {
        ready = 0;
        for (abi::PollEntry& entry : polled) {
            entry.ready = poll_ready(entry);
            ready += entry.ready;
        }
        return ready > 0 || sched::pending_signal();
    });
    if (ready == 0 && sched::pending_signal())
        return std::unexpected(Errno::Interrupted);

    TRY(UserOut<abi::PollEntry>{entries.address}.write_all(polled));
    return ready;
}

SysResult sys_clipboard(uint64_t operation, UserBuffer buffer) {
    if (operation == std::to_underlying(abi::ClipboardOperation::Get))
        return buffer.offer(TRY(gui::app::clipboard_get(current().uid)));
    if (operation != std::to_underlying(abi::ClipboardOperation::Set) || buffer.length > abi::MAX_CLIPBOARD_BYTES)
        return std::unexpected(Errno::Invalid);

    const UserText text{buffer.address, buffer.length};
    TRY(gui::app::clipboard_set(current().uid, TRY(text.read_lossy(abi::MAX_CLIPBOARD_BYTES))));
    return 0;
}

SysResult sys_desktop_set(UserText key, UserText value) {
    TRY(permit(may_change_settings()));

    const std::string name = TRY(key.read(MAX_SETTING_BYTES));
    if (!gui::set(name, TRY(value.read(MAX_SETTING_BYTES)), current().uid))
        return std::unexpected(Errno::Invalid);
    return 0;
}

} // namespace kernel::syscall

// Window channels and the clipboard.
#include "gui/app.h"

#include "base/bounded.h"
#include "base/try.h"
#include "gui/runtime/shared.h"
#include "gui/wake.h"
#include "gui/window_pool.h"
#include "kernel/pipe.h"
#include "kernel/users.h"
#include "memory/layout.h"
#include "memory/pmm.h"

namespace gui::app {
namespace {

using abi::Errno;

// The heap never gives memory back to programs, so the pixels of all windows may take only a quarter of the machine's.
constexpr uint64_t MEMORY_SHARE_DIVISOR = 4;

class Channel final : public EventSink {
public:
    Channel(uint64_t owner, WindowId window_id) : owner(owner), window_id(window_id) {}

    void push(const Event& event) override {
        queue_.lock()->push(event);
        wake_readers();
    }

    void close() override {
        closed_ = true;
        wake_readers();
    }

    bool is_closed() const override { return closed_; }
    bool is_ready() { return closed_ || !queue_.lock()->empty(); }

    Result<std::optional<Event>> read(uint64_t timeout_ms) {
        readers_.wait_timeout(timeout_ms, [&] { return is_ready() || sched::pending_signal(); });

        if (const std::optional<Event> event = queue_.lock()->pop())
            return event;
        if (closed_)
            return Event{abi::EVENT_CLOSE};
        if (sched::pending_signal())
            return std::unexpected(Errno::Interrupted);
        return std::nullopt;
    }

    const uint64_t owner;
    const WindowId window_id;

private:
    void wake_readers() {
        readers_.wake_all();
        kernel::pipe::POLL.wake_all();
    }

    sched::wait::WaitQueue readers_;
    sync::SpinLock<EventQueue> queue_;
    std::atomic<bool> closed_{false};
};

using ChannelHandle = std::shared_ptr<Channel>;

// A channel stays here after the desktop has removed its window, until the program closes it or ends.
constinit sync::SpinLock<std::vector<ChannelHandle>> CHANNELS;

struct Clipboard {
    std::string text;
    uint64_t session = 0; // the sign-in or sign-out after which it was copied
};
constinit sync::SpinLock<Clipboard> CLIPBOARD;

// A desktop that was started anew uses the same ids again, so the newest channel is the one that is meant.
Result<ChannelHandle> find_channel(uint64_t pid, WindowId id) {
    const auto channels = CHANNELS.lock();
    const auto found = std::find_if(channels->rbegin(), channels->rend(), [&](const ChannelHandle& channel) {
        return channel->owner == pid && channel->window_id == id;
    });
    if (found == channels->rend())
        return std::unexpected(Errno::BadDescriptor);
    return *found;
}

bool has_room(const Desktop& desktop, uint64_t pid, uint32_t uid, uint64_t pixels) {
    WindowLoad system, users;
    for (const Window& window : desktop.windows) {
        WindowLoad& load = window.owner_uid == kernel::users::ROOT_UID ? system : users;
        ++load.windows;
        load.pixels += window.pixels.pixels.size();
    }

    const uint64_t allowed_bytes = memory::pmm::usage().total_frames * memory::PAGE_SIZE / MEMORY_SHARE_DIVISOR;
    const size_t owned = std::ranges::count(*CHANNELS.lock(), pid, &Channel::owner);
    return WindowPool{allowed_bytes / sizeof(uint32_t)}.admits(uid == kernel::users::ROOT_UID, owned, system, users,
                                                               pixels);
}

Result<Window*> own_window(Desktop* desktop, uint64_t pid, WindowId id) {
    if (!desktop)
        return std::unexpected(Errno::NoDevice);

    Window* window = desktop->find_window(id);
    if (!window || window->owner != pid)
        return std::unexpected(Errno::BadDescriptor);
    return window;
}

Result<> expect_size(const Window& window, int32_t width, int32_t height) {
    if (width != window.client_w() || height != window.client_h())
        return std::unexpected(Errno::Invalid);
    return {};
}

// Runs `change(desktop, window)` on the caller's window, and has the result drawn.
Result<> change_window(uint64_t pid, WindowId id, base::FunctionRef<Result<>(Desktop&, Window&)> change) {
    {
        const auto desktop = DESKTOP.lock();
        Window* window = TRY(own_window(desktop->get(), pid, id));
        TRY(change(**desktop, *window));
    }
    wake();
    return {};
}

// A program that outlives its user's session must not put a window in front of the next user.
bool may_open_windows(Desktop& desktop, uint32_t uid) {
    const std::optional<Session> session = desktop.system.session();
    return uid == 0 || (session && session->uid == uid);
}

// The session whose clipboard the caller may use. It is read before the check, so that a session that begins in
// between makes the caller's text an old one rather than the new session's.
Result<uint64_t> clipboard_session(uint32_t uid) {
    const uint64_t generation = kernel::users::GENERATION;
    const std::optional<kernel::users::Session> session = kernel::users::current_session();
    if (uid != kernel::users::ROOT_UID && !(session && session->uid == uid))
        return std::unexpected(Errno::AccessDenied);
    return generation;
}

} // namespace

Result<uint64_t> create(uint64_t pid, uint32_t uid, uint64_t width, uint64_t height, std::string title) {
    if (std::min(width, height) < abi::MIN_WINDOW_SIDE || width > abi::MAX_WINDOW_WIDTH ||
        height > abi::MAX_WINDOW_HEIGHT)
        return std::unexpected(Errno::Invalid);

    const auto guard = DESKTOP.lock();
    if (!*guard)
        return std::unexpected(Errno::NoDevice);

    Desktop& desktop = **guard;
    if (!may_open_windows(desktop, uid))
        return std::unexpected(Errno::AccessDenied);
    if (!has_room(desktop, pid, uid, width * height))
        return std::unexpected(Errno::NoMemory);

    Window window;
    window.title = std::move(title);
    window.owner = pid;
    window.owner_uid = uid;
    window.pixels = TRY_OR(try_image(width, height), Errno::NoMemory);

    const WindowId id = desktop.add_window(std::move(window));
    const auto channel = std::make_shared<Channel>(pid, id);
    desktop.find_window(id)->channel = channel;
    CHANNELS.lock()->push_back(channel);
    wake();
    return id;
}

Result<> check_client(uint64_t pid, uint64_t id, int32_t width, int32_t height) {
    const auto desktop = DESKTOP.lock();
    return expect_size(*TRY(own_window(desktop->get(), pid, id)), width, height);
}

Result<> present(uint64_t pid, uint64_t id, Image frame) {
    const Size size{frame.width, frame.height};
    return present_rect(pid, id, size.w, size.h, {0, 0}, std::move(frame));
}

Result<> present_rect(uint64_t pid, uint64_t id, int32_t width, int32_t height, Point corner, Image block) {
    return change_window(pid, id, [&](Desktop& desktop, Window& window) -> Result<> {
        TRY(expect_size(window, width, height));

        desktop.present(window, std::move(block), corner.x, corner.y);
        return {};
    });
}

Result<std::optional<Event>> next_event(uint64_t pid, uint64_t id, uint64_t timeout_ms) {
    return TRY(find_channel(pid, id))->read(timeout_ms);
}

bool has_event(uint64_t pid, uint64_t id) {
    const auto channel = find_channel(pid, id);
    return !channel || (*channel)->is_ready();
}

Result<> close(uint64_t pid, uint64_t id) {
    const ChannelHandle channel = TRY(find_channel(pid, id));
    std::erase(*CHANNELS.lock(), channel);

    // It is no failure if the window, or the whole desktop, has gone already.
    std::ignore = change_window(pid, id, [](Desktop& desktop, Window& window) -> Result<> {
        desktop.remove_window(window.id);
        return {};
    });
    return {};
}

Result<> set_kiosk(uint64_t pid, uint64_t id, bool on) {
    return change_window(pid, id, [&](Desktop& desktop, Window&) -> Result<> {
        if (!desktop.set_kiosk(id, on))
            return std::unexpected(Errno::NoMemory);
        return {};
    });
}

void forget_process(uint64_t pid) {
    std::vector<ChannelHandle> owned;
    std::erase_if(*CHANNELS.lock(), [&](const ChannelHandle& channel) {
        if (channel->owner == pid)
            owned.push_back(channel);
        return channel->owner == pid;
    });

    for (const ChannelHandle& channel : owned)
        channel->close();
    if (!owned.empty())
        wake();
}

Result<std::string> clipboard_get(uint32_t uid) {
    const uint64_t session = TRY(clipboard_session(uid));
    const auto clipboard = CLIPBOARD.lock();
    return clipboard->session == session ? clipboard->text : std::string{};
}

Result<> clipboard_set(uint32_t uid, std::string_view text) {
    // Kept whole or refused: a paste of a cut text would pass for all that was copied.
    const std::string_view whole = TRY_OR(base::within(text, abi::MAX_CLIPBOARD_BYTES), abi::Errno::Invalid);
    Clipboard copied{std::string{whole}, TRY(clipboard_session(uid))};
    std::swap(*CLIPBOARD.lock(), copied);
    return {};
}

} // namespace gui::app

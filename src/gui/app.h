// The kernel side of the window system calls. A program's window is a `Window` in the desktop and a channel through
// which it gets its events. Channels are found without the desktop lock, so a program can wait for events while the
// compositor draws. `DESKTOP` is taken before any lock in here.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "abi/syscall.h"
#include "abi/window.h"
#include "gfx/image.h"
#include "gfx/rect.h"
#include "gui/process_end.h"

namespace gui::app {

template <typename T = void>
using Result = std::expected<T, abi::Errno>;

// `pid` is the caller's throughout. A window of another process counts as one that does not exist.

// Returns the id of the new window. Only root and the user who is signed in may open windows.
Result<uint64_t> create(uint64_t pid, uint32_t uid, uint64_t width, uint64_t height, std::string title);

// Fails as a present would for a client of this size, and changes nothing.
Result<> check_client(uint64_t pid, uint64_t id, int32_t width, int32_t height);

// Replaces the pixels of the client, whose size `frame` must have.
Result<> present(uint64_t pid, uint64_t id, gfx::png::Image frame);

// Replaces a part of a client that is width x height with `block`, which the caller has checked to lie inside.
Result<> present_rect(uint64_t pid, uint64_t id, int32_t width, int32_t height, gfx::canvas::Point corner,
                      gfx::png::Image block);

// Nothing when the time is up first. Once the desktop has removed the window, every call gives a close request.
Result<std::optional<abi::WindowEvent>> next_event(uint64_t pid, uint64_t id, uint64_t timeout_ms);

// Whether `next_event` would return at once.
bool has_event(uint64_t pid, uint64_t id);

Result<> close(uint64_t pid, uint64_t id);

// The caller checks who may turn it on.
Result<> set_kiosk(uint64_t pid, uint64_t id, bool on);

// The clipboard belongs to the session: only root and the signed-in user reach it, and what one session copied is
// gone for the next, as soon as somebody signs in or out. Anybody else gets `AccessDenied`.
Result<std::string> clipboard_get(uint32_t uid);
// A text longer than `abi::MAX_CLIPBOARD_BYTES` is refused with `Invalid`.
Result<> clipboard_set(uint32_t uid, std::string_view text);

} // namespace gui::app

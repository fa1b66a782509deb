// Every keyboard, PS/2 or USB, feeds its scan codes in here; the keys go to the console's readers or to the desktop.
// `STATE` is taken before `GUI_KEYS`.
#pragma once

#include <atomic>

#include "base/bytes.h"
#include "base/function_ref.h"
#include "base/ring.h"
#include "drivers/key_event.h"
#include "kernel/initcall.h"
#include "sched/wait.h"
#include "sync/spin_lock.h"

namespace drivers::keyboard {

struct State {
    Decoder decoder;
    base::Ring<KeyEvent, 128> events; // for the console
};

extern sync::SpinLock<State> STATE;
extern sync::SpinLock<base::Ring<KeyEvent, 64>> GUI_KEYS;
extern std::atomic<bool> ROUTE_TO_GUI;
extern std::atomic<bool> B_PRESSED; // ever since boot; it asks for recovery mode

// Takes bytes of scan-code set 1. Safe in interrupt handlers.
void inject(base::Bytes scan_codes);

// The console's next key.
std::optional<KeyEvent> poll_event();
KeyEvent wait_event();

// Like wait_event, but gives nothing when the calling process gets a signal first, or once `may_take` says no. It is
// asked before each key is taken, so a reader that has lost the right to the keys takes none of them.
std::optional<KeyEvent> wait_event_interruptible(base::FunctionRef<bool()> may_take);

void set_layout(bool us);
bool is_us_layout();
bool alt_held();

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::keyboard

// Sound output. What programs write to /dev/dsp waits in the mixer's queue until the "mixer" thread hands it to
// HD Audio, or a USB audio stream fetches it. The format is 48 kHz, signed 16-bit little-endian, left then right.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/bytes.h"
#include "kernel/initcall.h"

namespace drivers::audio {

extern std::atomic<bool> PRESENT;    // an HD Audio output runs
extern std::atomic<bool> USB_OUTPUT; // a USB audio device plays in its place
extern std::atomic<uint32_t> VOLUME; // 0 to 100

inline bool has_output() {
    return PRESENT || USB_OUTPUT;
}

// Queues sound, sleeping while the queue is full, and says how many bytes it took. That is fewer than all only when
// the output goes away or the calling process gets a signal.
uint64_t write(base::Bytes bytes);

// Plays a square wave over whatever else is heard, or on the PC speaker when there is no output. Sleeps meanwhile.
void beep(uint32_t hertz, uint32_t milliseconds);

// The console's bell, for a key that is not taken: short, since the keys that follow wait while it sounds.
void bell();

// Never sleeps.
void set_volume(uint32_t percent);

// Fills one packet of a USB stream, with silence once the queue is empty. Safe under a spin lock.
void fill_usb(base::MutableBytes packet);

// Switching it off drops what is still queued.
void set_usb_output(bool on);

kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace drivers::audio

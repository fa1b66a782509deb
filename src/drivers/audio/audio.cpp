// The mixer lies under one spin lock, which may be taken inside a USB controller's. The HD Audio hardware belongs to
// the "mixer" thread alone.
#include "drivers/audio/audio.h"

#include <algorithm>

#include "boot/boot.h"
#include "drivers/audio/controller.h"
#include "drivers/audio/play_ring.h"
#include "drivers/audio/registers.h"
#include "drivers/audio/speaker.h"
#include "drivers/pci.h"
#include "log/log.h"
#include "sched/mutex.h"

namespace drivers::audio {

constinit std::atomic<bool> PRESENT{false};
constinit std::atomic<bool> USB_OUTPUT{false};
constinit std::atomic<uint32_t> VOLUME{80};

namespace {

constexpr uint8_t MULTIMEDIA_CLASS = 0x04;
constexpr uint8_t HD_AUDIO_SUBCLASS = 0x03;

constexpr uint32_t LOWEST_HERTZ = 20;
constexpr uint32_t HIGHEST_HERTZ = 20'000;
constexpr uint64_t TONE_GRACE_MS = 500;

constexpr uint64_t REFILL_MS = 10;
constexpr uint64_t REFILLS_PER_JACK_CHECK = 25;
constexpr uint64_t IDLE_STOP_MS = 1000;

constexpr size_t BYTES_PER_LOCK = 4096; // keeps the time with interrupts off short

constinit sync::SpinLock<Mixer> MIXER;
constinit sched::wait::WaitQueue SPACE; // the queue has room, a tone has ended or the output has changed
constinit sched::wait::WaitQueue WORK;  // there is something for the "mixer" thread to play
constinit sched::mutex::Mutex<> ONE_BEEP;

struct Card {
    std::unique_ptr<Controller> controller;
    Codec codec;
};

base::Result<Card> open_card(const pci::Device& device) {
    const Window window = TRY(device.map_bar(0, registers::WINDOW_SIZE));
    device.command(pci::MEMORY_SPACE | pci::BUS_MASTER | pci::INTX_DISABLE);

    // Intel's firmware may leave DMA unsnooped, and the chip would then miss what still sits in the caches.
    constexpr uint16_t INTEL = 0x8086;
    constexpr uint8_t DEVICE_CONTROL = 0x78;
    constexpr uint32_t NO_SNOOP = 1 << 11;
    if (device.vendor_id == INTEL && device.read(DEVICE_CONTROL) & NO_SNOOP)
        device.write(DEVICE_CONTROL, device.read(DEVICE_CONTROL) & 0xFFFF & ~NO_SNOOP);

    std::unique_ptr<Controller> controller = TRY(Controller::create(window));
    for (const uint8_t address : controller->codec_addresses()) {
        if (std::optional<Codec> codec = Codec::open(*controller, address))
            return Card{std::move(controller), std::move(*codec)};
    }
    return std::unexpected("no codec with an analog output");
}

// Runs the stream until it has been silent for a while.
void play(Card& card) {
    PlayRing ring{card.controller->samples()};
    std::optional<uint32_t> volume;

    const auto next_samples = [&](base::MutableBytes room) -> size_t {
        // Not every amplifier can mute, so silence is made here.
        const uint32_t scale = card.codec.has_volume_control() && *volume > 0 ? FULL_VOLUME : *volume;
        return USB_OUTPUT ? 0 : MIXER.lock()->take(room.first(std::min(room.size(), BYTES_PER_LOCK)), scale);
    };

    card.controller->start_stream();
    for (uint64_t pass = 0; ring.silent_ms() < IDLE_STOP_MS; ++pass) {
        if (const uint32_t wanted = VOLUME; std::exchange(volume, wanted) != wanted)
            card.codec.set_volume(wanted);
        if (pass % REFILLS_PER_JACK_CHECK == 0)
            card.codec.follow_jacks();

        ring.refill(card.controller->position(), next_samples);
        SPACE.wake_all();
        sched::sleep_ms(REFILL_MS);
    }
    card.controller->stop_stream();
}

[[noreturn]] void run_mixer(Card& card) {
    for (;;) {
        WORK.wait_until([] { return !USB_OUTPUT && MIXER.lock()->has_sound(); });
        play(card);
    }
}

bool writer_must_stop() {
    return !has_output() || sched::pending_signal();
}

} // namespace

uint64_t write(base::Bytes bytes) {
    base::Bytes rest = bytes;
    while (!rest.empty()) {
        SPACE.wait_until([] { return writer_must_stop() || MIXER.lock()->has_room(); });
        if (writer_must_stop())
            break;

        const base::Bytes portion = rest.first(std::min(rest.size(), BYTES_PER_LOCK));
        rest = rest.subspan(MIXER.lock()->push(sched::current_thread_id(), portion));
        WORK.wake_all();
    }
    return bytes.size() - rest.size();
}

void beep(uint32_t hertz, uint32_t milliseconds) {
    hertz = std::clamp(hertz, LOWEST_HERTZ, HIGHEST_HERTZ);
    const auto turn = ONE_BEEP.lock();

    if (!has_output()) {
        if (VOLUME > 0)
            speaker::start(hertz);
        sched::sleep_ms(milliseconds);
        speaker::stop();
        return;
    }

    MIXER.lock()->start_tone(hertz, milliseconds);
    WORK.wake_all();
    sched::sleep_ms(milliseconds);
    SPACE.wait_timeout(TONE_GRACE_MS, [] { return !MIXER.lock()->has_tone(); });
}

void bell() {
    constexpr uint32_t HERTZ = 440;
    constexpr uint32_t MS = 40;
    beep(HERTZ, MS);
}

void set_volume(uint32_t percent) {
    VOLUME = std::min(percent, FULL_VOLUME);
}

void fill_usb(base::MutableBytes packet) {
    const size_t filled = MIXER.lock()->take(packet, VOLUME);
    std::ranges::fill(packet.subspan(filled), 0);
    SPACE.wake_all();
}

void set_usb_output(bool on) {
    USB_OUTPUT = on;
    if (!on)
        MIXER.lock()->clear();
    SPACE.wake_all();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    if (boot::has_flag("noaudio")) {
        detail.write("switched off (noaudio); PC speaker only");
        return {};
    }

    // A graphics card's controller, with digital outputs only, may come before the one that has the speakers.
    for (const pci::Device& device : pci::find_all(MULTIMEDIA_CLASS, HD_AUDIO_SUBCLASS)) {
        base::Result<Card> card = open_card(device);
        if (!card) {
            log::serial("audio: {}: {}\n", device.to_string(), card.error());
            continue;
        }

        detail.write("{}, codec {:08x}, {} output(s), 48 kHz stereo", device.to_string(), card->codec.vendor_id(),
                     card->codec.output_count());
        if (!sched::spawn_detached("mixer", [card = std::move(*card)]() mutable { run_mixer(card); }))
            return std::unexpected("cannot start the mixer thread");
        PRESENT = true;
        return {};
    }

    detail.write("no HD Audio output; PC speaker only");
    return {};
}

} // namespace drivers::audio

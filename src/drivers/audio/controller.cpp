#include "drivers/audio/controller.h"

#include "drivers/audio/play_ring.h"
#include "drivers/audio/registers.h"
#include "drivers/wait.h"

namespace drivers::audio {

using namespace registers;

namespace {

constexpr uint64_t TIMEOUT_MS = 200;
constexpr uint64_t CODEC_WAKE_MS = 2; // codecs may take 521 microseconds to announce themselves

// Where the three tables lie in their page.
constexpr size_t COMMANDS_AT = 0;
constexpr size_t RESPONSES_AT = 1024;
constexpr size_t BUFFER_LIST_AT = 3072;

constexpr size_t BUFFER_COUNT = 4;

// Sets or clears a bit that the hardware takes its time to follow.
template <class T>
bool switch_bit(Window window, Register<T> which, std::type_identity_t<T> bit, bool on) {
    if (on)
        window.set(which, bit);
    else
        window.clear(which, bit);
    return wait_until(TIMEOUT_MS, [&] { return bool(window.read(which) & bit) == on; });
}

// Gives a stopped ring its memory and the largest size it offers, and returns that size.
uint16_t place_ring(Window ring, uint64_t address) {
    constexpr std::array<uint16_t, 3> ENTRIES{2, 16, 256};

    ring.write(RING_LOW, uint32_t(address));
    ring.write(RING_HIGH, uint32_t(address >> 32));

    const uint8_t offered = ring.read(RING_SIZE) >> 4;
    uint8_t choice = ENTRIES.size() - 1;
    while (choice > 0 && !(offered >> choice & 1))
        --choice;
    ring.write(RING_SIZE, choice);
    return ENTRIES[choice];
}

} // namespace

base::Result<std::unique_ptr<Controller>> Controller::create(Window window) {
    std::optional<Dma> tables = Dma::alloc(1);
    std::optional<Dma> samples = Dma::alloc_bytes(PlayRing::SIZE);
    if (!tables || !samples)
        return std::unexpected("out of DMA memory");

    auto controller = std::make_unique<Controller>(window, std::move(*tables), std::move(*samples));
    TRY(controller->reset());
    TRY(controller->start_rings());
    return controller;
}

Controller::Controller(Window window, Dma tables, Dma samples)
    : window_(window), commands_(window.from(CORB)), responses_(window.from(RIRB)), tables_(std::move(tables)),
      samples_(std::move(samples)) {}

// The reset ends all DMA before the memory is given back.
Controller::~Controller() {
    switch_bit(commands_, RING_CONTROL, RING_RUN, false);
    switch_bit(responses_, RING_CONTROL, RING_RUN, false);
    switch_bit(window_, GCTL, OUT_OF_RESET, false);
}

base::Result<> Controller::reset() {
    for (const bool running : {false, true}) {
        if (!switch_bit(window_, GCTL, OUT_OF_RESET, running))
            return std::unexpected("controller reset timed out");
        delay_ms(CODEC_WAKE_MS);
    }

    const uint16_t capabilities = window_.read(GCAP);
    if (capabilities >> 12 == 0)
        return std::unexpected("controller has no output stream");
    stream_ = window_.from(STREAMS + (capabilities >> 8 & 0xF) * STREAM_STRIDE);
    return {};
}

base::Result<> Controller::start_rings() {
    command_entries_ = place_ring(commands_, tables_.phys() + COMMANDS_AT);
    response_entries_ = place_ring(responses_, tables_.phys() + RESPONSES_AT);

    // Some controllers clear the reset bit by themselves, so nobody waits to see it set.
    commands_.write(WRITE_POINTER, 0);
    commands_.write(READ_POINTER, POINTER_RESET);
    delay_ms(1);
    commands_.write(READ_POINTER, 0);

    responses_.write(WRITE_POINTER, POINTER_RESET);
    responses_.write(RESPONSE_COUNT, 1);
    responses_.write(RING_CONTROL, RING_RUN | FLAG_RESPONSES);
    if (!switch_bit(commands_, RING_CONTROL, RING_RUN, true))
        return std::unexpected("command ring start timed out");
    return {};
}

std::vector<uint8_t> Controller::codec_addresses() const {
    const uint16_t announced = window_.read(STATESTS);

    std::vector<uint8_t> addresses;
    for (uint8_t address = 0; address < CODEC_ADDRESSES; ++address) {
        if (announced >> address & 1)
            addresses.push_back(address);
    }
    return addresses;
}

std::optional<uint32_t> Controller::next_answer() {
    while (last_response_ != responses_.read(WRITE_POINTER) % response_entries_) {
        last_response_ = (last_response_ + 1) % response_entries_;
        responses_.write(RING_STATUS, RESPONSE_FLAGS);

        const Response response = tables_.array<Response>(response_entries_, RESPONSES_AT)[last_response_];
        if (!(response.origin & UNSOLICITED))
            return response.answer;
    }
    return std::nullopt;
}

std::optional<uint32_t> Controller::send(uint32_t command) {
    // An answer that came after its time-out must not be taken for this one's.
    while (next_answer()) {
    }

    last_command_ = (last_command_ + 1) % command_entries_;
    tables_.array<uint32_t>(command_entries_, COMMANDS_AT)[last_command_] = command;
    commands_.write(WRITE_POINTER, last_command_);

    std::optional<uint32_t> answer;
    const bool answered = wait_until(TIMEOUT_MS, [&] { return answer || (answer = next_answer()); });
    return answered ? answer : std::nullopt;
}

void Controller::start_stream() {
    switch_bit(stream_, STREAM_CONTROL, STREAM_RESET, true);
    switch_bit(stream_, STREAM_CONTROL, STREAM_RESET, false);

    constexpr uint32_t BUFFER_SIZE = PlayRing::SIZE / BUFFER_COUNT;
    uint64_t address = samples_.phys();
    for (BufferDescriptor& buffer : tables_.array<BufferDescriptor>(BUFFER_COUNT, BUFFER_LIST_AT)) {
        buffer = {address, BUFFER_SIZE, 0};
        address += BUFFER_SIZE;
    }

    const uint64_t list = tables_.phys() + BUFFER_LIST_AT;
    stream_.write(BUFFER_LIST_LOW, uint32_t(list));
    stream_.write(BUFFER_LIST_HIGH, uint32_t(list >> 32));
    stream_.write(CYCLE_LENGTH, PlayRing::SIZE);
    stream_.write(LAST_BUFFER, BUFFER_COUNT - 1);
    stream_.write(FORMAT, verbs::STEREO_48_KHZ_16_BIT);
    stream_.write(STREAM_TAG, verbs::STREAM_NUMBER << 4);
    stream_.set(STREAM_CONTROL, STREAM_RUN);
}

void Controller::stop_stream() {
    switch_bit(stream_, STREAM_CONTROL, STREAM_RUN, false);
}

size_t Controller::position() const {
    return stream_.read(POSITION) % PlayRing::SIZE;
}

} // namespace drivers::audio

// The registers of an HD Audio controller (High Definition Audio revision 1.0a, section 3.3).
#pragma once

#include "drivers/registers.h"

namespace drivers::audio::registers {

constexpr uint64_t WINDOW_SIZE = 0x1000;

constexpr Register<uint16_t> GCAP{0x00}; // output streams in bits 15 to 12, input streams in bits 11 to 8
constexpr Register<uint32_t> GCTL{0x08};
constexpr uint32_t OUT_OF_RESET = 1 << 0;
constexpr Register<uint16_t> STATESTS{0x0E}; // a bit for each codec that has announced itself
constexpr uint8_t CODEC_ADDRESSES = 15;

// The ring of commands (CORB) and the ring of responses (RIRB) have like registers.
constexpr uint64_t CORB = 0x40;
constexpr uint64_t RIRB = 0x50;
constexpr Register<uint32_t> RING_LOW{0x00};
constexpr Register<uint32_t> RING_HIGH{0x04};
constexpr Register<uint16_t> WRITE_POINTER{0x08};
constexpr Register<uint16_t> READ_POINTER{0x0A};   // of the CORB
constexpr Register<uint16_t> RESPONSE_COUNT{0x0A}; // of the RIRB
constexpr uint16_t POINTER_RESET = 1 << 15;
constexpr Register<uint8_t> RING_CONTROL{0x0C};
constexpr uint8_t FLAG_RESPONSES = 1 << 0;
constexpr uint8_t RING_RUN = 1 << 1;
constexpr Register<uint8_t> RING_STATUS{0x0D};
constexpr uint8_t RESPONSE_FLAGS = 0x05;
constexpr Register<uint8_t> RING_SIZE{0x0E};

// Stream descriptors; those for input come first.
constexpr uint64_t STREAMS = 0x80;
constexpr uint64_t STREAM_STRIDE = 0x20;
constexpr Register<uint8_t> STREAM_CONTROL{0x00};
constexpr uint8_t STREAM_RESET = 1 << 0;
constexpr uint8_t STREAM_RUN = 1 << 1;
constexpr Register<uint8_t> STREAM_TAG{0x02}; // the stream's number in the high half
constexpr Register<uint32_t> POSITION{0x04};
constexpr Register<uint32_t> CYCLE_LENGTH{0x08};
constexpr Register<uint16_t> LAST_BUFFER{0x0C};
constexpr Register<uint16_t> FORMAT{0x12};
constexpr Register<uint32_t> BUFFER_LIST_LOW{0x18};
constexpr Register<uint32_t> BUFFER_LIST_HIGH{0x1C};

struct BufferDescriptor {
    uint64_t address;
    uint32_t length;
    uint32_t flags;
};

struct Response {
    uint32_t answer;
    uint32_t origin;
};
constexpr uint32_t UNSOLICITED = 1 << 4;

} // namespace drivers::audio::registers

// The header of an MPEG audio Layer III frame, and the index of all frames of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kovra::mp3 {

struct Header {
    static constexpr size_t SIZE = 4;

    enum class Version : uint8_t { Mpeg1, Mpeg2, Mpeg25 };
    enum class Mode : uint8_t { Stereo, JointStereo, DualChannel, SingleChannel };

    // Nothing unless the bytes start with a Layer III header.
    static std::optional<Header> parse(base::Bytes bytes);

    Version version;
    bool has_crc;
    uint8_t bitrate_index; // 0 is the free format
    uint8_t rate_index;
    bool padded;
    Mode mode;
    bool mid_side_bit;
    bool intensity_bit;

    bool is_mpeg1() const { return version == Version::Mpeg1; }
    size_t channels() const { return mode == Mode::SingleChannel ? 1 : 2; }
    size_t granules() const { return is_mpeg1() ? 2 : 1; }
    size_t samples() const { return 576 * granules(); }
    bool is_mid_side() const { return mode == Mode::JointStereo && mid_side_bit; }

    // The side information, which the CRC covers and which ends where the main data begins.
    size_t side_info_size() const { return is_mpeg1() ? (channels() == 1 ? 17 : 32) : (channels() == 1 ? 9 : 17); }
    size_t crc_size() const { return has_crc ? 2 : 0; }

    uint32_t sample_rate() const;
    uint32_t bitrate() const; // kbit/s

    // With the header; 0 for the free format.
    size_t length() const;
};

// The length of the frame that starts here, or 0 when there is no telling.
size_t frame_len(base::Bytes bytes);

struct Frame {
    uint32_t offset;
    uint16_t length;

    base::Bytes in(base::Bytes file) const { return file.subspan(offset, length); }
    bool operator==(const Frame&) const = default;
};

struct FrameIndex {
    std::vector<Frame> frames; // never empty

    // Those of the first header.
    uint32_t sample_rate;
    uint64_t channels;
    uint64_t samples_per_frame;
    uint32_t bitrate;
};

// Steps over tags and garbage, and leaves out an encoder's information frame. Nothing when no audio frame remains.
std::optional<FrameIndex> index_frames(base::Bytes file);

} // namespace kovra::mp3

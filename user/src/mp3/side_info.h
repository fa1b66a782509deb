// The side information, which follows a frame's header and says how its main data is coded. Fields keep the names
// that the standard gives them.
#pragma once

#include "user/src/mp3/bit_reader.h"
#include "user/src/mp3/frames.h"

namespace kovra::mp3 {

// A granule is 576 frequency lines of one channel: 18 for each of 32 subbands.
constexpr size_t SUBBANDS = 32;
constexpr size_t LINES_PER_SUBBAND = 18;
constexpr size_t LINES = SUBBANDS * LINES_PER_SUBBAND;
using Spectrum = std::array<float, LINES>;

// A short block has three windows, and each of its bands counts once for every window.
constexpr size_t WINDOWS = 3;
constexpr size_t MAX_BANDS = 39;

enum class BlockType : uint8_t { Normal, Start, Short, Stop };

struct GranuleInfo {
    base::Bytes band_table; // the width of each band; they add up to LINES
    uint16_t part2_3_length;
    uint16_t big_values;
    uint16_t scalefac_compress;
    uint8_t global_gain;
    BlockType block_type;
    bool mixed_block;
    uint8_t long_bands;
    uint8_t short_bands;
    std::array<uint8_t, 3> table_select;
    std::array<uint8_t, 3> region_count;
    std::array<uint8_t, WINDOWS> subblock_gain;
    bool preflag;
    uint8_t scalefac_scale;
    uint8_t count1_table;
    uint8_t scfsi; // the groups of scale factors that the granule before supplies; the first group is bit 3
};

struct SideInfo {
    uint32_t main_data_begin;
    std::array<std::array<GranuleInfo, 2>, 2> granules; // by granule, then by channel
};

// Reads from the bytes that follow the header and leaves `in` at the main data. Nothing when the frame is damaged.
std::optional<SideInfo> read_side_info(const Header& header, BitReader& in);

} // namespace kovra::mp3

#include "user/src/mp3/side_info.h"

#include "base/try.h"
#include "user/src/mp3/standard.h"

namespace kovra::mp3 {
namespace {

constexpr unsigned CRC_BITS = 16;
constexpr uint8_t TO_THE_END = 255;

// A switched block has two regions and sends no counts. Like those that are sent, these are one short of the bands.
constexpr uint8_t SWITCHED_REGION_COUNT = 7;
constexpr uint8_t SHORT_REGION_COUNT = 8;

constexpr size_t MIXED_LONG_LINES = 36;
constexpr uint8_t MIXED_SHORT_BANDS = 30;
constexpr uint16_t LOW_RATE_PREFLAG_FROM = 500;

struct BandTable {
    std::array<uint8_t, MAX_BANDS> widths{};
    uint8_t count = 0;

    base::Bytes bytes() const { return std::span(widths).first(count); }
};

// Long bands for the first lines, and short ones for the rest.
constexpr BandTable band_table(const standard::Bands& bands, size_t long_lines) {
    BandTable table;
    for (size_t lines = 0; lines < long_lines; ++table.count)
        lines += table.widths[table.count] = bands.long_widths[table.count];

    size_t covered = long_lines / WINDOWS;
    for (const uint8_t width : bands.short_widths) {
        const size_t hidden = std::min<size_t>(width, covered);
        covered -= hidden;
        for (size_t window = 0; window < WINDOWS && hidden < width; ++window)
            table.widths[table.count++] = width - hidden;
    }
    return table;
}

struct BandTables {
    BandTable long_;
    BandTable short_;
    BandTable mixed;
};

constexpr auto BAND_TABLES = [] {
    std::array<BandTables, std::size(standard::BANDS)> tables;
    std::ranges::transform(standard::BANDS, tables.begin(), [](const standard::Bands& bands) {
        return BandTables{band_table(bands, LINES), band_table(bands, 0), band_table(bands, MIXED_LONG_LINES)};
    });
    return tables;
}();

const BandTables& band_tables(const Header& header) {
    // The row of `standard::BANDS`, by version and then by rate.
    constexpr uint8_t ROWS[3][3] = {{0, 1, 2}, {3, 4, 5}, {5, 5, 6}};
    return BAND_TABLES[ROWS[std::to_underlying(header.version)][header.rate_index]];
}

void read_plain_block(BitReader& in, GranuleInfo& info) {
    for (uint8_t& table : info.table_select)
        table = in.read(5);
    info.region_count = {uint8_t(in.read(4)), uint8_t(in.read(3)), TO_THE_END};
}

void read_switched_block(const Header& header, BitReader& in, GranuleInfo& info) {
    info.block_type = BlockType(in.read(2));
    info.mixed_block = in.flag();
    info.table_select = {uint8_t(in.read(5)), uint8_t(in.read(5))};
    for (uint8_t& gain : info.subblock_gain)
        gain = in.read(3);
    info.region_count = {SWITCHED_REGION_COUNT, TO_THE_END};

    if (info.block_type == BlockType::Short && info.mixed_block) {
        info.band_table = band_tables(header).mixed.bytes();
        info.long_bands = header.is_mpeg1() ? 8 : 6;
        info.short_bands = MIXED_SHORT_BANDS;
    } else if (info.block_type == BlockType::Short) {
        info.band_table = band_tables(header).short_.bytes();
        info.long_bands = 0;
        info.short_bands = MAX_BANDS;
        info.region_count[0] = SHORT_REGION_COUNT;
    }
}

std::optional<GranuleInfo> read_granule(const Header& header, BitReader& in) {
    GranuleInfo info{.band_table = band_tables(header).long_.bytes()};
    info.long_bands = info.band_table.size();
    info.part2_3_length = in.read(12);
    info.big_values = in.read(9);
    info.global_gain = in.read(8);
    info.scalefac_compress = in.read(header.is_mpeg1() ? 4 : 9);

    const bool window_switching = in.flag();
    if (window_switching)
        read_switched_block(header, in, info);
    else
        read_plain_block(in, info);
    if (info.big_values > LINES / 2 || (window_switching && info.block_type == BlockType::Normal))
        return std::nullopt;

    info.preflag = header.is_mpeg1() ? in.flag() : info.scalefac_compress >= LOW_RATE_PREFLAG_FROM;
    info.scalefac_scale = in.read(1);
    info.count1_table = in.read(1);
    return info;
}

unsigned private_bits(const Header& header) {
    if (header.is_mpeg1())
        return header.channels() == 1 ? 5 : 3;
    return header.channels();
}

} // namespace

std::optional<SideInfo> read_side_info(const Header& header, BitReader& in) {
    if (header.has_crc)
        in.position += CRC_BITS;

    SideInfo side{.main_data_begin = in.read(header.is_mpeg1() ? 9 : 8)};
    in.position += private_bits(header);

    std::array<uint8_t, 2> scfsi{};
    for (size_t channel = 0; channel < header.channels() && header.is_mpeg1(); ++channel)
        scfsi[channel] = in.read(4);

    size_t main_bits = 0;
    for (size_t granule = 0; granule < header.granules(); ++granule) {
        for (size_t channel = 0; channel < header.channels(); ++channel) {
            GranuleInfo& info = side.granules[granule][channel];
            info = TRY(read_granule(header, in));
            main_bits += info.part2_3_length;

            if (info.block_type == BlockType::Short)
                scfsi[channel] = 0;
            info.scfsi = granule == 1 ? scfsi[channel] : 0;
        }
    }

    const size_t payload_bits = 8 * in.bytes.size();
    if (in.position > payload_bits || main_bits > payload_bits - in.position + 8 * side.main_data_begin)
        return std::nullopt;
    return side;
}

} // namespace kovra::mp3

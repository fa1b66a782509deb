#include "user/src/mp3/frames.h"

#include "base/math.h"
#include "base/try.h"
#include "user/src/mp3/tags.h"

namespace kovra::mp3 {
namespace {

constexpr std::array<uint32_t, 3> MPEG1_RATES{44100, 48000, 32000};
constexpr std::array<uint16_t, 15> MPEG1_BITRATES{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint16_t, 15> LAYER2_BITRATES{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr std::array<uint16_t, 15> LOW_RATE_BITRATES{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// An eighth of the samples in bytes at the bit rate, over the sample rate; 0 for the free format, padding or not.
size_t frame_bytes(uint32_t samples, uint32_t kbits, uint32_t rate, bool padded) {
    const uint64_t bytes_per_second_and_frame = uint64_t{samples} / 8 * kbits * 1000;
    return bytes_per_second_and_frame < rate ? 0 : bytes_per_second_and_frame / rate + padded;
}

// A header whose frame has a known length.
std::optional<Header> header_at(base::Bytes file, size_t offset) {
    const Header header = TRY(Header::parse(TRY(base::slice(file, offset, Header::SIZE))));
    return header.bitrate_index != 0 ? std::optional{header} : std::nullopt;
}

bool same_stream(const std::optional<Header>& header, const Header& reference) {
    return header && header->version == reference.version && header->rate_index == reference.rate_index;
}

// The next header of the stream at or after `offset`, over no more junk than a damaged file puts between two frames.
std::optional<size_t> next_in_stream(base::Bytes file, size_t offset, const Header& reference) {
    constexpr size_t LONGEST_GAP = 4096;
    for (size_t at = offset; at < std::min(file.size(), offset + LONGEST_GAP); ++at) {
        if (same_stream(header_at(file, at), reference))
            return at;
    }
    return std::nullopt;
}

// Four bytes can look like a header by chance, so what follows has to confirm them: a second header right after the
// frame, or the end of the file. A file with junk after every frame has no such pair; there a chain of frames with
// junk between them confirms the first, as it takes more than one chance match. Every tag at the start is stepped
// over, for a file can have several and a picture in one can hold two such headers a frame apart.
std::optional<size_t> find_first_frame(base::Bytes file) {
    constexpr size_t CONFIRMING_FRAMES = 3;

    size_t start = 0;
    while (const size_t tag = id3v2_size(file.subspan(start)))
        start = std::min(file.size(), start + tag);

    for (size_t offset = start; offset < file.size(); ++offset) {
        const std::optional<Header> header = header_at(file, offset);
        if (!header)
            continue;

        const size_t end = offset + header->length();
        if (end == file.size() || same_stream(header_at(file, end), *header))
            return offset;
    }

    for (size_t offset = start; offset < file.size(); ++offset) {
        const std::optional<Header> header = header_at(file, offset);
        std::optional<size_t> at = header ? std::optional{offset} : std::nullopt;
        for (size_t links = 0; at && links < CONFIRMING_FRAMES; ++links) {
            const size_t end = *at + header_at(file, *at)->length();
            at = end == file.size() ? std::optional{end} : next_in_stream(file, end, *header);
            if (at == file.size())
                break;
        }
        if (at)
            return offset;
    }
    return std::nullopt;
}

bool is_information_frame(base::Bytes frame) {
    constexpr size_t SEARCHED_BYTES = 64;
    const std::string_view start = base::as_text(frame).substr(0, SEARCHED_BYTES);
    return start.contains("Xing") || start.contains("Info") || start.contains("VBRI");
}

} // namespace

std::optional<Header> Header::parse(base::Bytes bytes) {
    constexpr uint32_t SYNC = 0x7FF;
    constexpr uint32_t LAYER_3 = 1;
    constexpr std::array<std::optional<Version>, 4> VERSIONS{Version::Mpeg25, {}, Version::Mpeg2, Version::Mpeg1};

    const uint32_t word = TRY(base::Reader{bytes}.be<uint32_t>());
    const auto field = [&](unsigned first, unsigned count) { return uint8_t(base::bits(word, first, count)); };
    if (word >> 21 != SYNC || field(17, 2) != LAYER_3)
        return std::nullopt;

    const Header header{.version = TRY(VERSIONS[field(19, 2)]),
                        .has_crc = field(16, 1) == 0,
                        .bitrate_index = field(12, 4),
                        .rate_index = field(10, 2),
                        .padded = field(9, 1) == 1,
                        .mode = Mode{field(6, 2)},
                        .mid_side_bit = field(5, 1) == 1,
                        .intensity_bit = field(4, 1) == 1};
    if (header.bitrate_index >= MPEG1_BITRATES.size() || header.rate_index >= MPEG1_RATES.size())
        return std::nullopt;
    return header;
}

uint32_t Header::sample_rate() const {
    return MPEG1_RATES[rate_index] >> std::to_underlying(version);
}

uint32_t Header::bitrate() const {
    return (is_mpeg1() ? MPEG1_BITRATES : LOW_RATE_BITRATES)[bitrate_index];
}

size_t Header::length() const {
    return frame_bytes(samples(), bitrate(), sample_rate(), padded);
}

// Layer II as well as Layer III, of every version; 0 for Layer I and for reserved fields.
size_t frame_len(base::Bytes bytes) {
    if (bytes.size() < 3)
        return 0;
    const unsigned version = base::bits(bytes[1], 3, 2); // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const unsigned layer = base::bits(bytes[1], 1, 2);   // 1 Layer III, 2 Layer II
    const unsigned bitrate_index = base::bits(bytes[2], 4, 4);
    const unsigned rate_index = base::bits(bytes[2], 2, 2);
    if (version == 1 || (layer != 1 && layer != 2) || bitrate_index >= MPEG1_BITRATES.size() ||
        rate_index >= MPEG1_RATES.size())
        return 0;

    const bool mpeg1 = version == 3;
    const bool layer3 = layer == 1;
    const auto& bitrates = !mpeg1 ? LOW_RATE_BITRATES : layer3 ? MPEG1_BITRATES : LAYER2_BITRATES;
    const unsigned rate_shift = mpeg1 ? 0 : version == 2 ? 1 : 2;
    return frame_bytes(layer3 && !mpeg1 ? 576 : 1152, bitrates[bitrate_index], MPEG1_RATES[rate_index] >> rate_shift,
                       base::bits(bytes[2], 1, 1));
}

std::optional<FrameIndex> index_frames(base::Bytes file) {
    file = file.first(std::min<size_t>(file.size(), UINT32_MAX));
    size_t offset = TRY(find_first_frame(file));
    const Header first = *header_at(file, offset);

    std::vector<Frame> frames;
    while (offset < file.size()) {
        if (!same_stream(header_at(file, offset), first)) {
            ++offset;
            continue;
        }

        const size_t length = frame_len(file.subspan(offset));
        if (length > file.size() - offset)
            break;
        frames.push_back({uint32_t(offset), uint16_t(length)});
        offset += length;
    }

    if (is_information_frame(frames.front().in(file)))
        frames.erase(frames.begin());
    if (frames.empty())
        return std::nullopt;
    return FrameIndex{std::move(frames), first.sample_rate(), first.channels(), first.samples(), first.bitrate()};
}

} // namespace kovra::mp3

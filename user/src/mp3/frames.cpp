#include "user/src/mp3/frames.h"

#include <numeric>

#include "base/buffer.h"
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

constexpr size_t STREAMS = 9; // three versions at three sample rates each

size_t stream_of(const Header& header) {
    return std::to_underlying(header.version) * 3 + header.rate_index;
}

// Where the headers of each stream lie, found in one pass over the file. A search for the next frame looks them up
// instead of reading the bytes again, however many overlapping chains of headers a hostile file holds.
class Headers {
public:
    static std::optional<Headers> find(base::Bytes file, size_t start) {
        Headers headers{file};
        std::array<size_t, STREAMS> counts{};
        each_header(file, start, [&](size_t, const Header& header) { ++counts[stream_of(header)]; });
        if (!base::try_reserve(headers.all_, std::accumulate(counts.begin(), counts.end(), size_t{0})))
            return std::nullopt;
        for (size_t stream = 0; stream < STREAMS; ++stream) {
            if (!base::try_reserve(headers.streams_[stream], counts[stream]))
                return std::nullopt;
        }
        each_header(file, start, [&](size_t offset, const Header& header) {
            headers.all_.push_back(uint32_t(offset));
            headers.streams_[stream_of(header)].push_back(uint32_t(offset));
        });
        return headers;
    }

    base::Bytes file() const { return file_; }

    // The offsets of the headers of `reference`'s stream, or of every stream, from `from` up to but not including `to`.
    std::span<const uint32_t> of_stream(const Header& reference, size_t from, size_t to) const {
        return between(streams_[stream_of(reference)], from, to);
    }
    std::span<const uint32_t> of_any(size_t from, size_t to) const { return between(all_, from, to); }

private:
    explicit Headers(base::Bytes file) : file_(file) {}

    // Only a byte 0xFF can start a header.
    template <typename Visit>
    static void each_header(base::Bytes file, size_t start, Visit visit) {
        constexpr uint8_t SYNC = 0xFF;
        for (auto at = file.begin() + ptrdiff_t(start); (at = std::find(at, file.end(), SYNC)) != file.end(); ++at) {
            const auto offset = size_t(at - file.begin());
            if (const std::optional<Header> header = header_at(file, offset))
                visit(offset, *header);
        }
    }

    static std::span<const uint32_t> between(const base::Vector<uint32_t>& offsets, size_t from, size_t to) {
        const auto first = std::ranges::lower_bound(offsets, from);
        return {first, std::lower_bound(first, offsets.end(), to)};
    }

    base::Bytes file_;
    base::Vector<uint32_t> all_;
    std::array<base::Vector<uint32_t>, STREAMS> streams_;
};

// The first header of the stream at or after `offset`, over no more junk than a damaged file puts between two frames.
std::optional<size_t> next_in_stream(const Headers& headers, size_t offset, const Header& reference) {
    constexpr size_t LONGEST_GAP = 4096;
    const std::span<const uint32_t> found = headers.of_stream(reference, offset, offset + LONGEST_GAP);
    return found.empty() ? std::nullopt : std::optional<size_t>{found.front()};
}

// The end of the frame whose header is at `offset`; nothing when the file ends first.
std::optional<size_t> frame_end(base::Bytes file, size_t offset) {
    const size_t length = header_at(file, offset)->length();
    return length <= file.size() - offset ? std::optional{offset + length} : std::nullopt;
}

// A header of the stream at `offset` whose frame ends where the file does or where the stream's next header starts.
bool followed_at_once(base::Bytes file, size_t offset, const Header& reference) {
    if (!same_stream(header_at(file, offset), reference))
        return false;
    const std::optional<size_t> end = frame_end(file, offset);
    return end && (end == file.size() || same_stream(header_at(file, *end), reference));
}

// Four bytes can look like a header by chance, so what follows has to bear them out: a second header right after the
// frame, or the end of the file. A file with junk after every frame has no such pair; there a chain of frames with
// junk between them bears out the first, as it takes more than one chance match, but only while none of the frames
// it reaches is followed at once: that stream has no junk between its frames, and a header in front of it is a stray.
// A header is a stray too when a frame that is followed at once starts inside its own.
bool bears_out(const Headers& headers, size_t offset, const Header& header) {
    constexpr size_t CONFIRMING_LINKS = 3;
    const base::Bytes file = headers.file();
    if (followed_at_once(file, offset, header))
        return true;

    size_t at = offset;
    for (size_t links = 0; links < CONFIRMING_LINKS; ++links) {
        const std::optional<size_t> end = frame_end(file, at);
        if (!end)
            return false;
        if (end == file.size())
            break;
        const std::optional<size_t> next = next_in_stream(headers, *end, header);
        if (!next)
            return false;
        at = *next;
        const std::optional<size_t> next_end = frame_end(file, at);
        if (next_end && next_end != file.size() && followed_at_once(file, at, header))
            return false;
    }

    const auto inside = headers.of_stream(header, offset + 1, *frame_end(file, offset));
    return std::ranges::none_of(inside, [&](uint32_t other) { return followed_at_once(file, other, header); });
}

// The frame of the stream after the one that ends at `end`: right there, or after junk, where a frame that is followed
// at once wins over a stray header in the junk before it.
std::optional<size_t> next_frame(const Headers& headers, size_t end, const Header& reference) {
    const base::Bytes file = headers.file();
    const std::optional<size_t> first = next_in_stream(headers, end, reference);
    if (!first || *first == end)
        return first;
    for (const uint32_t at : headers.of_stream(reference, *first, frame_end(file, *first).value_or(file.size()))) {
        if (followed_at_once(file, at, reference))
            return at;
    }
    return first;
}

// Hands `take` each frame of every chain of frames that a header opens and what follows bears out, in file order, with
// the header that opened its chain. A chain breaks where no frame of its stream follows; the search for the next one
// goes on there, header by header. `only`, when given, hides every other stream.
template <typename Take>
void walk_chains(const Headers& headers, size_t offset, const std::optional<Header>& only, Take take) {
    const base::Bytes file = headers.file();
    for (;;) {
        const auto candidates =
            only ? headers.of_stream(*only, offset, file.size()) : headers.of_any(offset, file.size());
        const auto opening_at = std::ranges::find_if(
            candidates, [&](uint32_t candidate) { return bears_out(headers, candidate, *header_at(file, candidate)); });
        if (opening_at == candidates.end())
            return;

        const Header opening = *header_at(file, *opening_at);
        for (std::optional<size_t> at = *opening_at; at; at = next_frame(headers, offset, opening)) {
            const std::optional<size_t> end = frame_end(file, *at);
            if (!end) {
                offset = *at + 1; // cut short by the end of the file
                break;
            }
            take(opening, Frame{uint32_t(*at), uint16_t(*end - *at)});
            offset = *end;
        }
    }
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

// A run of bytes outside a tag, in a picture or in junk before the stream, can look like a short chain of frames of
// another version or rate. The stream is the one of which the file holds most frames; the others are stepped over.
// Every tag at the start is stepped over too, for a file can have several.
std::optional<FrameIndex> index_frames(base::Bytes file) {
    file = file.first(std::min<size_t>(file.size(), UINT32_MAX));
    size_t start = 0;
    while (const size_t tag = id3v2_size(file.subspan(start)))
        start = std::min(file.size(), start + tag);

    struct Stream {
        Header header;
        size_t frames;
    };
    const Headers headers = TRY(Headers::find(file, start));
    std::vector<Stream> streams;
    walk_chains(headers, start, std::nullopt, [&](const Header& opening, Frame) {
        const auto known =
            std::ranges::find_if(streams, [&](const Stream& s) { return same_stream(opening, s.header); });
        if (known == streams.end())
            streams.push_back({opening, 1});
        else
            ++known->frames;
    });
    if (streams.empty())
        return std::nullopt;
    const Header stream = std::ranges::max_element(streams, {}, &Stream::frames)->header;

    std::optional<Header> first;
    std::vector<Frame> frames;
    walk_chains(headers, start, stream, [&](const Header& opening, Frame frame) {
        first = first.value_or(opening);
        frames.push_back(frame);
    });

    if (!frames.empty() && is_information_frame(frames.front().in(file)))
        frames.erase(frames.begin());
    if (frames.empty())
        return std::nullopt;
    return FrameIndex{std::move(frames), first->sample_rate(), first->channels(), first->samples(), first->bitrate()};
}

} // namespace kovra::mp3

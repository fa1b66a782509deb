#include "gfx/png.h"

#include <algorithm>
#include <array>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/math.h"
#include "base/try.h"
#include "gfx/inflate.h"
#include "gfx/pixel.h"

namespace gfx::png {
namespace {

using base::Bytes;
using base::MutableBytes;

constexpr std::string_view SIGNATURE = "\x89PNG\r\n\x1A\n";
constexpr size_t CHUNK_HEADER_SIZE = 8;
constexpr size_t CRC_SIZE = 4;
constexpr size_t IHDR_SIZE = 13;

// Some encoders leave a few bytes after the last row.
constexpr size_t TOLERATED_SURPLUS = 64;

enum class ColourType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };
enum class Filter : uint8_t { None, Left, Up, Average, Paeth };

// What the chunks say, whatever their order.
struct Chunks {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    ColourType type{};
    Bytes palette;
    Bytes transparency; // tRNS: alphas of palette entries, or the colour key of grey and RGB images
    base::Buffer<> compressed;

    // The grey or RGB samples that stand for a transparent pixel, in 16-bit units as the chunk writes them. A key
    // that no sample of the image's depth can equal makes no pixel transparent.
    std::optional<std::array<uint16_t, 3>> colour_key() const {
        const size_t samples = type == ColourType::Grey ? 1 : type == ColourType::Rgb ? 3 : 0;
        if (samples == 0 || transparency.size() < 2 * samples)
            return std::nullopt;
        std::array<uint16_t, 3> key{};
        for (size_t index = 0; index < samples; ++index)
            key[index] = base::load_be<uint16_t>(transparency, 2 * index);
        return key;
    }
};

bool read_header(Bytes data, Chunks& chunks) {
    if (data.size() < IHDR_SIZE)
        return false;

    chunks.width = base::load_be<uint32_t>(data, 0);
    chunks.height = base::load_be<uint32_t>(data, 4);
    chunks.depth = data[8];
    chunks.type = ColourType{data[9]};
    const bool interlaced = data[12] != 0;
    return !interlaced;
}

// Without `with_data` the compressed stream is not gathered: enough to learn the size.
bool read_chunk(std::string_view type, Bytes data, Chunks& chunks, bool with_data) {
    if (type == "IHDR")
        return read_header(data, chunks);
    if (type == "IDAT")
        return !with_data || chunks.compressed.append(data);

    if (type == "PLTE")
        chunks.palette = data;
    else if (type == "tRNS")
        chunks.transparency = data;
    return true;
}

std::optional<Chunks> read_chunks(Bytes file, bool with_data = true) {
    base::Reader in{file};
    if (base::as_text(TRY(in.take(SIGNATURE.size()))) != SIGNATURE)
        return std::nullopt;

    Chunks chunks;
    while (in.remaining() >= CHUNK_HEADER_SIZE) {
        const auto length = TRY(in.be<uint32_t>());
        const auto type = base::as_text(TRY(in.take(4)));
        if (!read_chunk(type, TRY(in.take(length)), chunks, with_data))
            return std::nullopt;
        if (type == "IEND" || !in.take(CRC_SIZE))
            break;
    }
    return chunks;
}

// Nothing for the kinds of image that are not supported.
std::optional<uint32_t> bits_per_pixel(ColourType type, uint8_t depth) {
    const auto of_bytes = [&](uint32_t channels) { return depth == 8 ? std::optional(8 * channels) : std::nullopt; };
    switch (type) {
    case ColourType::Grey:
    case ColourType::Palette: return depth == 1 || depth == 2 || depth == 4 ? depth : of_bytes(1);
    case ColourType::GreyAlpha: return of_bytes(2);
    case ColourType::Rgb: return of_bytes(3);
    case ColourType::Rgba: return of_bytes(4);
    }
    return std::nullopt;
}

// Whichever neighbour is nearest to left + up - corner; the earlier one wins a tie. Comparing the three distances
// comes down to where 3 * corner - left - up lies, which takes half the work and no branch.
int paeth(int left, int up, int corner) {
    const int pivot = 3 * corner - left - up;
    const int low = std::min(left, up);
    const int high = std::max(left, up);
    const int not_high = __builtin_unpredictable(pivot >= high) ? low : corner;
    return __builtin_unpredictable(pivot <= low) ? high : not_high;
}

// Adds `predict(left, up, corner)` to each byte. UNIT is a constant so that the neighbours stay in registers.
template <size_t UNIT>
void add_prediction(MutableBytes row, Bytes previous, auto predict) {
    std::array<uint8_t, UNIT> left{};
    std::array<uint8_t, UNIT> corner{};
    const uint8_t* up = previous.first(row.size()).data();
    for (uint8_t* bytes = row.data(); bytes != row.data() + row.size(); bytes += UNIT, up += UNIT) {
#pragma clang loop unroll(full)
        for (size_t i = 0; i < UNIT; ++i) {
            const uint8_t above = up[i];
            left[i] = bytes[i] + predict(left[i], above, corner[i]);
            corner[i] = above;
            bytes[i] = left[i];
        }
    }
}

// UNIT is the bytes of one pixel, or 1 for smaller ones.
template <size_t UNIT>
bool unfilter(Filter filter, MutableBytes row, Bytes previous) {
    switch (filter) {
    case Filter::None: return true;
    case Filter::Left: add_prediction<UNIT>(row, previous, [](int left, int, int) { return left; }); return true;
    case Filter::Up: add_prediction<1>(row, previous, [](int, int up, int) { return up; }); return true;
    case Filter::Average:
        add_prediction<UNIT>(row, previous, [](int left, int up, int) { return (left + up) / 2; });
        return true;
    case Filter::Paeth:
        add_prediction<UNIT>(row, previous, [](int left, int up, int corner) { return paeth(left, up, corner); });
        return true;
    }
    return false;
}

// The pixel that each sample of a grey or palette image stands for.
using Palette = std::array<uint32_t, 256>;

Palette make_palette(const Chunks& chunks) {
    Palette palette;
    palette.fill(pixel::ALPHA_MASK);

    if (chunks.type == ColourType::Grey) {
        const uint32_t white = (1 << chunks.depth) - 1;
        for (uint32_t sample = 0; sample <= white; ++sample)
            palette[sample] |= pixel::grey(sample * 255 / white);
        if (const auto key = chunks.colour_key(); key && (*key)[0] <= white)
            palette[(*key)[0]] &= ~pixel::ALPHA_MASK;
        return palette;
    }

    for (size_t index = 0; index < std::min(chunks.palette.size() / 3, palette.size()); ++index) {
        const Bytes entry = chunks.palette.subspan(3 * index, 3);
        const uint32_t alpha = index < chunks.transparency.size() ? chunks.transparency[index] : pixel::OPAQUE;
        palette[index] = pixel::argb(alpha, entry[0], entry[1], entry[2]);
    }
    return palette;
}

template <size_t UNIT>
void convert_bytes(Bytes row, std::span<uint32_t> pixels, auto convert) {
    const uint8_t* bytes = row.first(pixels.size() * UNIT).data();
    for (uint32_t& target : pixels) {
        target = convert(bytes);
        bytes += UNIT;
    }
}

// Samples of fewer than 8 bits start at the top of each byte.
void convert_packed(Bytes row, std::span<uint32_t> pixels, uint32_t depth, const Palette& palette) {
    size_t bit = 0;
    for (uint32_t& target : pixels) {
        target = palette[base::bits<uint32_t>(row[bit / 8], 8 - depth - bit % 8, depth)];
        bit += depth;
    }
}

void convert_row(const Chunks& chunks, const Palette& palette, Bytes row, std::span<uint32_t> pixels) {
    using Sample = const uint8_t*;
    if (chunks.depth < 8)
        return convert_packed(row, pixels, chunks.depth, palette);

    switch (chunks.type) {
    case ColourType::Grey:
    case ColourType::Palette: return convert_bytes<1>(row, pixels, [&](Sample in) { return palette[in[0]]; });
    case ColourType::GreyAlpha:
        return convert_bytes<2>(row, pixels, [](Sample in) { return pixel::with_alpha(pixel::grey(in[0]), in[1]); });
    case ColourType::Rgb: {
        const auto key = chunks.colour_key();
        return convert_bytes<3>(row, pixels, [&](Sample in) {
            const bool keyed = key && (*key)[0] == in[0] && (*key)[1] == in[1] && (*key)[2] == in[2];
            return pixel::argb(keyed ? 0 : pixel::OPAQUE, in[0], in[1], in[2]);
        });
    }
    case ColourType::Rgba:
        return convert_bytes<4>(row, pixels, [](Sample in) { return pixel::argb(in[3], in[0], in[1], in[2]); });
    }
}

// Inflates the filtered rows, each after the byte that names its filter, into the far end of the image's own memory.
// The pixels are then written from the near end and never catch up with them, so no second buffer is needed.
std::optional<Bytes> inflate_rows(Bytes compressed, size_t size, Image& image) {
    // A short file that claims a huge image is turned away before any memory is spent on it.
    if (size > compressed.size() * MAX_INFLATE_RATIO)
        return std::nullopt;

    const size_t start = base::saturating_sub(sizeof(uint32_t) * image.width * image.height, size);
    const size_t room = size + TOLERATED_SURPLUS + INFLATE_SLACK;
    if (!base::try_resize(image.pixels, base::div_ceil(start + room, sizeof(uint32_t))))
        return std::nullopt;

    const MutableBytes rows{reinterpret_cast<uint8_t*>(image.pixels.data()) + start, room};
    if (TRY(inflate(compressed, rows)) < size)
        return std::nullopt;
    return rows.first(size);
}

// Turns the filtered rows, in order, into pixels.
class Unfilter {
public:
    static std::optional<Unfilter> create(const Chunks& chunks, uint32_t pixel_bits, size_t stride) {
        static constexpr std::array UNFILTERS{unfilter<1>, unfilter<2>, unfilter<3>, unfilter<4>};
        auto row = TRY(base::Buffer<>::create(stride));
        auto previous = TRY(base::Buffer<>::create(stride));
        return Unfilter{chunks, UNFILTERS[base::div_ceil(pixel_bits, 8) - 1], std::move(row), std::move(previous)};
    }

    // `filtered` is the byte that names the filter and the row's bytes.
    bool next(Bytes filtered, std::span<uint32_t> pixels) {
        base::copy(row_.span(), filtered.subspan(1));
        if (!unfilter_row_(Filter{filtered[0]}, row_.span(), previous_.span()))
            return false;
        convert_row(chunks_, palette_, row_.span(), pixels);
        std::swap(row_, previous_);
        return true;
    }

private:
    using RowFunction = bool (*)(Filter, MutableBytes, Bytes);

    Unfilter(const Chunks& chunks, RowFunction unfilter_row, base::Buffer<> row, base::Buffer<> previous)
        : chunks_(chunks), unfilter_row_(unfilter_row), palette_(make_palette(chunks)), row_(std::move(row)),
          previous_(std::move(previous)) {}

    const Chunks& chunks_;
    RowFunction unfilter_row_;
    Palette palette_;
    base::Buffer<> row_;
    base::Buffer<> previous_;
};

// Reduces the rows as they are inflated, so that neither the whole picture nor its inflated rows are ever held.
std::optional<Image> decode_reduced(const Chunks& chunks, Unfilter& rows, size_t stride, Bound target) {
    const size_t raw_size = (1 + stride) * chunks.height;
    if (raw_size > chunks.compressed.size() * MAX_INFLATE_RATIO)
        return std::nullopt;

    Reducer reducer = TRY(Reducer::create(chunks.width, chunks.height, target));
    auto filtered = TRY(base::Buffer<>::create(1 + stride));
    base::Vector<uint32_t> pixels;
    if (!base::try_resize(pixels, chunks.width))
        return std::nullopt;

    size_t filled = 0;
    uint32_t done = 0;
    const auto take = [&](Bytes bytes) {
        while (!bytes.empty() && done < chunks.height) {
            const size_t taken = std::min(bytes.size(), filtered.size() - filled);
            base::copy(filtered.span().subspan(filled, taken), bytes.first(taken));
            bytes = bytes.subspan(taken);
            filled += taken;
            if (filled < filtered.size())
                break;
            if (!rows.next(filtered.span(), pixels))
                return false;
            reducer.add_row(pixels);
            filled = 0;
            ++done;
        }
        return true;
    };
    TRY(inflate(chunks.compressed.span(), raw_size + TOLERATED_SURPLUS, take));
    if (done < chunks.height)
        return std::nullopt;
    return reducer.take();
}

} // namespace

std::optional<Image> decode(Bytes file, Bound bound) {
    const Chunks chunks = TRY(read_chunks(file));
    if (chunks.width < 1 || chunks.width > MAX_SIDE || chunks.height < 1 || chunks.height > MAX_SIDE)
        return std::nullopt;

    const uint32_t pixel_bits = TRY(bits_per_pixel(chunks.type, chunks.depth));
    const size_t stride = base::div_ceil(pixel_bits * chunks.width, 8);
    Unfilter rows = TRY(Unfilter::create(chunks, pixel_bits, stride));
    const Bound target = fitted(chunks.width, chunks.height, bound);
    if (target.width < chunks.width || target.height < chunks.height)
        return decode_reduced(chunks, rows, stride, target);

    Image image{{}, static_cast<int32_t>(chunks.width), static_cast<int32_t>(chunks.height)};
    base::Reader filtered{TRY(inflate_rows(chunks.compressed.span(), (1 + stride) * chunks.height, image))};
    for (size_t y = 0; y < chunks.height; ++y) {
        if (!rows.next(TRY(filtered.take(1 + stride)), std::span(image.pixels).subspan(y * chunks.width, chunks.width)))
            return std::nullopt;
    }

    image.pixels.resize(size_t{chunks.width} * chunks.height);
    return image;
}

std::optional<Size> declared_size(Bytes file) {
    const Chunks chunks = TRY(read_chunks(file, false));
    if (chunks.width < 1 || chunks.width > MAX_SIDE || chunks.height < 1 || chunks.height > MAX_SIDE)
        return std::nullopt;
    return Size{chunks.width, chunks.height};
}

} // namespace gfx::png

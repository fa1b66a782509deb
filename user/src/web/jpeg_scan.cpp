// The entropy-coded data: Huffman decoding, the inverse DCT into one plane for each component, and colour conversion.
#include "user/src/web/jpeg_scan.h"

#include "base/buffer.h"
#include "base/math.h"
#include "base/try.h"
#include "gfx/pixel.h"
#include "user/src/lanes.h"
#include "user/src/web/fmath.h"

namespace kovra::web::jpeg {
namespace {

using lanes::Floats;

constexpr uint8_t MARKER = 0xFF;
constexpr int32_t MID_LEVEL = 128;

// The place in the block of each coefficient in zig-zag order. Even diagonals run upwards, odd ones downwards.
constexpr auto ZIG_ZAG = [] {
    std::array<uint8_t, COEFFICIENTS> places{};
    auto next = places.begin();
    for (size_t diagonal = 0; diagonal < 2 * SIDE - 1; ++diagonal) {
        for (size_t step = 0; step <= diagonal; ++step) {
            const size_t row = diagonal % 2 == 0 ? diagonal - step : step;
            const size_t column = diagonal - row;
            if (row < SIDE && column < SIDE)
                *next++ = row * SIDE + column;
        }
    }
    return places;
}();

// By frequency, then by position.
using Cosines = std::array<std::array<float, SIDE>, SIDE>;

const Cosines& cos_table() {
    static const Cosines TABLE = [] {
        Cosines table;
        table[0].fill(0.70710677f);
        for (size_t frequency = 1; frequency < SIDE; ++frequency) {
            for (size_t at = 0; at < SIDE; ++at)
                table[frequency][at] = float(fmath::sin((2 * at + 1) * frequency * fmath::PI / 16 + fmath::PI / 2));
        }
        return table;
    }();
    return TABLE;
}

// At a marker, and past the end, it gives zero bits.
class BitReader {
public:
    explicit BitReader(base::Bytes data) : data_(data) {}

    // Also makes sure that the value which follows the symbol is buffered.
    std::optional<uint8_t> symbol(const Huffman& table) {
        if (count_ < 2 * Huffman::LONGEST_CODE)
            refill();

        const Huffman::Symbol found = table.decode(buffer_ >> (64 - Huffman::LONGEST_CODE));
        skip(found.length);
        return found.length > 0 ? std::optional{found.value} : std::nullopt;
    }

    // A value of up to 16 bits; those that start with a zero bit are negative.
    int32_t receive(unsigned size) {
        const int32_t bits = buffer_ >> 32 << size >> 32;
        const int32_t negative = int64_t(~buffer_) >> 63;
        skip(size);
        return bits - (negative & ((1 << size) - 1));
    }

    // Goes on behind the next restart marker, whatever its number.
    void restart() {
        constexpr uint8_t RESTART_0 = 0xD0;
        const auto marker = std::ranges::adjacent_find(
            data_, [](uint8_t first, uint8_t second) { return first == MARKER && (second & ~7) == RESTART_0; });
        *this = BitReader{marker == data_.end() ? base::Bytes{} : base::Bytes{marker + 2, data_.end()}};
    }

private:
    void skip(unsigned count) {
        buffer_ <<= count;
        count_ -= count;
    }

    void refill() {
        for (; count_ <= 56; count_ += 8)
            buffer_ |= uint64_t{next_byte()} << (56 - count_);
    }

    uint8_t next_byte() {
        if (data_.empty())
            return 0;

        const uint8_t byte = data_[0];
        const bool stuffed = byte == MARKER && data_.size() > 1;
        if (stuffed && data_[1] != 0)
            return 0;
        data_ = data_.subspan(1 + stuffed);
        return byte;
    }

    base::Bytes data_;
    uint64_t buffer_ = 0; // the next bit is the highest
    unsigned count_ = 0;
};

// The inverse DCT of one block. The zig-zag visits every row from left to right, so the pass along the rows is summed
// up as the coefficients arrive, and zeros cost nothing.
class Block {
public:
    explicit Block(const Cosines& cosines) : cosines_(cosines) {}

    void add(size_t place, int32_t coefficient) {
        const size_t row = place / SIDE;
        const float* cosines = cosines_[place % SIDE].data();
        rows_[row].left += float(coefficient) * lanes::load(cosines);
        rows_[row].right += float(coefficient) * lanes::load(cosines + lanes::COUNT);
        used_rows_ = std::max(used_rows_, row + 1);
    }

    void store(uint8_t* corner, size_t stride) const {
        using Samples = uint8_t __attribute__((vector_size(SIDE)));
        const auto levels = [](Floats sums) {
            return lanes::truncate_within(sums * 0.25f, -MID_LEVEL, MID_LEVEL - 1) + MID_LEVEL;
        };

        for (size_t y = 0; y < SIDE; ++y) {
            Row sums{};
            for (size_t row = 0; row < used_rows_; ++row) {
                sums.left += rows_[row].left * cosines_[row][y];
                sums.right += rows_[row].right * cosines_[row][y];
            }

            const auto whole = __builtin_shufflevector(levels(sums.left), levels(sums.right), 0, 1, 2, 3, 4, 5, 6, 7);
            const Samples samples = __builtin_convertvector(whole, Samples);
            __builtin_memcpy(corner + y * stride, &samples, SIDE);
        }
    }

private:
    struct Row {
        Floats left;
        Floats right;
    };

    const Cosines& cosines_;
    std::array<Row, SIDE> rows_{};
    size_t used_rows_ = 0;
};

// The samples of one component, in whole minimum coded units (MCUs).
struct Plane {
    const Component& component;
    base::Buffer<> samples;
    size_t stride;
    int32_t pred = 0; // the last block's DC value
};

class Scan {
public:
    Scan(base::Bytes data, const Parameters& parameters) : in_(data), parameters_(parameters) {
        for (const Component& component : parameters.components) {
            hmax_ = std::max(hmax_, component.h);
            vmax_ = std::max(vmax_, component.v);
        }
    }

    // The pixels and the planes together, which are all allocated before the first block is read.
    uint64_t bytes_needed() const;
    bool read_planes();
    std::optional<gfx::png::Image> to_pixels() const;

private:
    bool read_mcu(size_t mcu_x, size_t mcu_y);
    bool read_block(Plane& plane, uint8_t* corner);
    const uint8_t* full_row(const Plane& plane, size_t y, std::vector<uint8_t>& scratch) const;

    BitReader in_;
    const Parameters& parameters_;
    const Cosines& cosines_ = cos_table();
    size_t hmax_ = 1;
    size_t vmax_ = 1;
    std::vector<Plane> planes_;
};

// Sides are 16-bit numbers and sampling factors at most 15, so only the number of components can make this large.
uint64_t Scan::bytes_needed() const {
    const size_t mcus_across = base::div_ceil(parameters_.width, SIDE * hmax_);
    const size_t mcus_down = base::div_ceil(parameters_.height, SIDE * vmax_);
    uint64_t bytes = sizeof(uint32_t) * parameters_.width * parameters_.height;
    for (const Component& component : parameters_.components)
        bytes = base::saturating_add(bytes, mcus_across * SIDE * component.h * mcus_down * SIDE * component.v);
    return bytes;
}

bool Scan::read_planes() {
    const size_t mcus_across = base::div_ceil(parameters_.width, SIDE * hmax_);
    const size_t mcus_down = base::div_ceil(parameters_.height, SIDE * vmax_);
    for (const Component& component : parameters_.components) {
        const size_t stride = mcus_across * SIDE * component.h;
        std::optional samples = base::Buffer<>::create(stride * mcus_down * SIDE * component.v);
        if (!samples || component.td >= TABLES)
            return false;
        planes_.push_back({component, std::move(*samples), stride});
    }

    const size_t interval = parameters_.restart_interval;
    for (size_t mcu = 0; mcu < mcus_across * mcus_down; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0) {
            in_.restart();
            for (Plane& plane : planes_)
                plane.pred = 0;
        }
        if (!read_mcu(mcu % mcus_across, mcu / mcus_across))
            return false;
    }
    return true;
}

bool Scan::read_mcu(size_t mcu_x, size_t mcu_y) {
    for (Plane& plane : planes_) {
        const Component& component = plane.component;
        for (size_t y = mcu_y * component.v; y < (mcu_y + 1) * component.v; ++y) {
            for (size_t x = mcu_x * component.h; x < (mcu_x + 1) * component.h; ++x) {
                if (!read_block(plane, &plane.samples[(y * plane.stride + x) * SIDE]))
                    return false;
            }
        }
    }
    return true;
}

bool Scan::read_block(Plane& plane, uint8_t* corner) {
    constexpr unsigned LARGEST_DC_SIZE = 16;
    constexpr uint8_t SIXTEEN_ZEROS = 0xF0;

    const auto& quantisation = parameters_.quantisation[plane.component.tq];
    const Huffman& ac = parameters_.ac[plane.component.ta];
    Block block{cosines_};

    const std::optional<uint8_t> dc_size = in_.symbol(parameters_.dc[plane.component.td]);
    if (!dc_size || *dc_size > LARGEST_DC_SIZE)
        return false;

    // In a hostile file the sum and the product wrap round, which only spoils the picture.
    plane.pred += in_.receive(*dc_size);
    block.add(0, plane.pred * quantisation[0]);

    for (size_t index = 1; index < COEFFICIENTS; ++index) {
        const std::optional<uint8_t> zeros_and_size = in_.symbol(ac);
        if (!zeros_and_size)
            return false;

        const unsigned size = *zeros_and_size & 0xF;
        index += *zeros_and_size >> 4;
        if (index >= COEFFICIENTS || (size == 0 && *zeros_and_size != SIXTEEN_ZEROS))
            break;
        block.add(ZIG_ZAG[index], in_.receive(size) * quantisation[index]);
    }

    block.store(corner, plane.stride);
    return true;
}

// One sample for each pixel of a row. Those of a subsampled component are repeated.
const uint8_t* Scan::full_row(const Plane& plane, size_t y, std::vector<uint8_t>& scratch) const {
    const uint8_t* sample = &plane.samples[plane.component.v * y / vmax_ * plane.stride];
    const size_t step = plane.component.h;
    const size_t whole = hmax_;
    if (step == whole)
        return sample;

    scratch.resize(parameters_.width);
    size_t fraction = 0;
    for (uint8_t& repeated : scratch) {
        repeated = *sample;
        fraction += step;
        if (fraction >= whole) {
            fraction -= whole;
            ++sample;
        }
    }
    return scratch.data();
}

// Grey needs no transform. Three components are YCbCr, or RGB where the Adobe segment says so; ink (CMYK, YCCK) and
// transforms of other values would come out in wrong colours.
bool has_known_colours(const Parameters& parameters) {
    const auto transform = parameters.adobe_transform;
    switch (parameters.components.size()) {
    case 1:
    case 2: return true;
    case 3: return !transform || *transform == uint8_t(Transform::None) || *transform == uint8_t(Transform::YCbCr);
    default: return false;
    }
}

// The JFIF factors 1.402, 0.34414, 0.71414 and 1.772 have 16 bits of fraction here.
uint32_t from_ycbcr(int32_t luma, int32_t cb, int32_t cr) {
    const auto level = [](int32_t value) -> uint32_t { return std::clamp<int16_t>(value, 0, 255); };
    return gfx::pixel::argb(gfx::pixel::OPAQUE, level(luma + (91881 * cr >> 16)),
                            level(luma - ((22554 * cb + 46802 * cr) >> 16)), level(luma + (116130 * cb >> 16)));
}

std::optional<gfx::png::Image> Scan::to_pixels() const {
    constexpr size_t COLOUR_PLANES = 3;
    const size_t width = parameters_.width;
    const bool rgb = parameters_.adobe_transform == uint8_t(Transform::None);

    gfx::png::Image image{{}, int32_t(width), int32_t(parameters_.height)};
    if (!base::try_resize(image.pixels, width * parameters_.height))
        return std::nullopt;

    std::array<std::vector<uint8_t>, COLOUR_PLANES> scratch;
    for (size_t y = 0; y < parameters_.height; ++y) {
        uint32_t* pixels = &image.pixels[y * width];
        const uint8_t* luma = full_row(planes_[0], y, scratch[0]);
        if (planes_.size() < COLOUR_PLANES) {
            for (size_t x = 0; x < width; ++x)
                pixels[x] = gfx::pixel::ALPHA_MASK | gfx::pixel::grey(luma[x]);
            continue;
        }

        const uint8_t* cb = full_row(planes_[1], y, scratch[1]);
        const uint8_t* cr = full_row(planes_[2], y, scratch[2]);
        if (rgb) {
            for (size_t x = 0; x < width; ++x)
                pixels[x] = gfx::pixel::argb(gfx::pixel::OPAQUE, luma[x], cb[x], cr[x]);
            continue;
        }
        for (size_t x = 0; x < width; ++x)
            pixels[x] = from_ycbcr(luma[x], cb[x] - MID_LEVEL, cr[x] - MID_LEVEL);
    }
    return image;
}

} // namespace

std::optional<gfx::png::Image> scan(base::Bytes data, const Parameters& parameters, Budget budget) {
    const uint64_t pixels = parameters.width * parameters.height;
    if (pixels == 0 || pixels > std::min(MAX_PIXELS, budget.pixels) || parameters.components.empty())
        return std::nullopt;
    if (!has_known_colours(parameters))
        return std::nullopt;

    Scan decoder{data, parameters};
    if (decoder.bytes_needed() > budget.bytes)
        return std::nullopt;
    return decoder.read_planes() ? decoder.to_pixels() : std::nullopt;
}

} // namespace kovra::web::jpeg

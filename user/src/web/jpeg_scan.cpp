// The entropy-coded data: Huffman decoding, the inverse DCT and colour conversion, one row of minimum coded units
// (MCUs) at a time, so that the samples of every component stay in the cache until they become pixels.
#include "user/src/web/jpeg_scan.h"

#include <emmintrin.h>

#include "base/buffer.h"
#include "base/math.h"
#include "base/try.h"
#include "user/src/lanes.h"
#include "user/src/web/fmath.h"
#include "user/src/web/jpeg_colour.h"

namespace kovra::web::jpeg {
namespace {

using lanes::Floats;

constexpr uint8_t MARKER = 0xFF;
constexpr size_t HALF = SIDE / 2;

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
    explicit BitReader(base::Bytes data) : next_(data.data()), end_(data.data() + data.size()) {}

    // Makes sure that the longest symbol and the value which follows it are buffered.
    [[gnu::always_inline]] void fill() {
        if (count_ < 2 * Huffman::LONGEST_CODE)
            refill();
    }

    uint32_t peek(unsigned count) const { return buffer_ >> (64 - count); }

    void skip(unsigned count) {
        buffer_ <<= count;
        count_ -= count;
    }

    // Inlined, so that a reader that is a local variable stays in registers.
    [[gnu::always_inline]] std::optional<uint8_t> symbol(const Huffman& table) {
        fill();
        const Huffman::Symbol found = table.decode(peek(Huffman::LONGEST_CODE));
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

    // Where the reader stopped: at the marker that ends the data, or before it.
    const uint8_t* position() const { return next_; }

    // Goes on behind the next restart marker, whatever its number. The reader never passes a marker, so the search
    // starts from wherever it has buffered up to. A marker of a segment (the next scan's tables or header, or the end
    // of the picture) ends the scan: the reader stays in front of it, and the rest of the scan decodes from zero
    // bits, rather than from the next scan's data. Without either, it stays at the end, inside the data.
    void restart() {
        constexpr uint8_t RESTART_0 = 0xD0;
        constexpr uint8_t FIRST_SEGMENT = 0xC0;
        const base::Bytes data{next_, end_};
        const auto marker = std::ranges::adjacent_find(data, [](uint8_t first, uint8_t second) {
            return first == MARKER && second >= FIRST_SEGMENT && second != MARKER;
        });
        if (marker == data.end())
            *this = BitReader{data.last(0)};
        else if ((marker[1] & ~7) == RESTART_0)
            *this = BitReader{base::Bytes{marker + 2, data.end()}};
        else
            *this = BitReader{base::Bytes{marker, data.end()}};
    }

private:
    [[gnu::always_inline]] void refill() {
        // Most often the next eight bytes are there and the whole bytes that fit hold no 0xFF.
        constexpr unsigned WORD = 64;
        if (end_ - next_ >= 8) {
            const uint64_t bytes = base::load_be<uint64_t>({next_, 8});
            const unsigned wanted = (WORD - count_) / 8;
            const uint64_t taken = ~uint64_t{0} << (WORD - 8 * wanted);
            if (!has_zero_byte((~bytes & taken) | ~taken)) {
                buffer_ |= (bytes & taken) >> count_;
                next_ += wanted;
                count_ += 8 * wanted;
                return;
            }
        }
        for (; count_ <= 56; count_ += 8)
            buffer_ |= uint64_t{next_byte()} << (56 - count_);
    }

    static bool has_zero_byte(uint64_t word) {
        constexpr uint64_t LOW_BITS = 0x0101010101010101;
        constexpr uint64_t HIGH_BITS = 0x8080808080808080;
        return ((word - LOW_BITS) & ~word & HIGH_BITS) != 0;
    }

    uint8_t next_byte() {
        if (next_ == end_)
            return 0;

        const uint8_t byte = *next_;
        if (byte != MARKER) {
            ++next_;
            return byte;
        }
        const bool stuffed = end_ - next_ > 1;
        if (stuffed && next_[1] != 0)
            return 0;
        next_ += 1 + stuffed;
        return byte;
    }

    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t buffer_ = 0; // the next bit is the highest
    unsigned count_ = 0;
};

// An AC symbol together with the value that follows it, for those whose code and value fit in the first bits of the
// data, which most do: one look-up in place of a symbol and a value.
struct Shortcut {
    static constexpr unsigned BITS = 10;

    // In place of the zeros, for the symbol that ends the block.
    static constexpr uint8_t END_OF_BLOCK = COEFFICIENTS;

    int16_t value = 0;
    uint8_t zeros = 0;  // before the value
    uint8_t length = 0; // of the code and the value; 0 when the symbol has to be decoded the long way
};

using Shortcuts = std::array<Shortcut, 1 << Shortcut::BITS>;

Shortcuts shortcuts_of(const Huffman& table) {
    Shortcuts shortcuts{};
    for (uint32_t bits = 0; bits < shortcuts.size(); ++bits) {
        const Huffman::Symbol symbol = table.decode(bits << (Huffman::LONGEST_CODE - Shortcut::BITS));
        constexpr uint8_t SIXTEEN_ZEROS = 0xF0;
        const unsigned size = symbol.value & 0xF;
        const unsigned length = symbol.length + size;
        if (symbol.length == 0 || length > Shortcut::BITS)
            continue;
        if (size == 0) {
            if (symbol.value != SIXTEEN_ZEROS)
                shortcuts[bits] = {0, Shortcut::END_OF_BLOCK, symbol.length};
            continue;
        }

        const int32_t received = bits >> (Shortcut::BITS - length) & ((1 << size) - 1);
        const int32_t value = received < 1 << (size - 1) ? received - (1 << size) + 1 : received;
        shortcuts[bits] = {int16_t(value), uint8_t(symbol.value >> 4), uint8_t(length)};
    }
    return shortcuts;
}

// The factors of the pass along the columns, a quarter of the cosines: scaling by a power of two changes no rounding,
// so this is the final quarter of the transform done early. Only the upper half of the outputs has its own factors:
// the table mirrors exactly, the cosine of position 7 - y being that of y for even frequencies and its negative for
// odd ones.
using ColumnFactors = std::array<std::array<Floats, HALF>, SIDE>; // by frequency, then position

ColumnFactors column_factors(const Cosines& cosines) {
    ColumnFactors factors;
    for (size_t frequency = 0; frequency < SIDE; ++frequency) {
        for (size_t at = 0; at < HALF; ++at)
            factors[frequency][at] = lanes::splat(0.25f * cosines[frequency][at]);
    }
    return factors;
}

// The inverse DCT of one block, in single precision with every sum taken in the order of its frequencies. The zig-zag
// visits every row from left to right, so the pass along the rows is summed up as the coefficients arrive, and zeros
// cost nothing. The caller counts the rows used, in a register.
class Block {
public:
    // Returns the number of rows that are used with this one.
    size_t add(size_t place, int32_t coefficient, const Cosines& cosines, size_t used_rows) {
        const size_t row = place / SIDE;
        const float* factors = cosines[place % SIDE].data();
        rows_[row][0] += float(coefficient) * lanes::load(factors);
        rows_[row][1] += float(coefficient) * lanes::load(factors + lanes::COUNT);
        return std::max(used_rows, row + 1);
    }

    // The samples, as levels from -128 to 127 shifted to 0 to 255. Rows from `used_rows` on are zero.
    void store(uint8_t* corner, size_t stride, const ColumnFactors& factors, size_t used_rows) const {
        if (used_rows == 1)
            return store_flat_columns(corner, stride, factors);

        const std::array<__m128i, SIDE> left = levels(0, factors, used_rows);
        const std::array<__m128i, SIDE> right = levels(1, factors, used_rows);
        for (size_t y = 0; y < SIDE; y += 2) {
            const __m128i upper = _mm_packs_epi32(left[y], right[y]);
            const __m128i lower = _mm_packs_epi32(left[y + 1], right[y + 1]);
            const __m128i samples = _mm_xor_si128(_mm_packs_epi16(upper, lower), _mm_set1_epi8(char(0x80)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(corner + y * stride), samples);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(corner + (y + 1) * stride), _mm_srli_si128(samples, 8));
        }
    }

private:
    using Sums = std::array<Floats, SIDE>;

    // With only the first row, every position has the same factor for it, so the samples are the same down each
    // column.
    void store_flat_columns(uint8_t* corner, size_t stride, const ColumnFactors& factors) const {
        const auto level = [&](size_t half) { return level_of(rows_[0][half] * factors[0][0]); };
        const __m128i row = _mm_packs_epi32(level(0), level(1));
        const __m128i samples = _mm_xor_si128(_mm_packs_epi16(row, row), _mm_set1_epi8(char(0x80)));
        for (size_t y = 0; y < SIDE; ++y)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(corner + y * stride), samples);
    }

    static __m128i level_of(Floats sums) {
        constexpr int32_t MID_LEVEL = 128;
        return __m128i(lanes::truncate_within(sums, -MID_LEVEL, MID_LEVEL - 1));
    }

    // The pass along the columns for one half of the positions: row `V` adds to every output row.
    template <size_t V>
    static void add_row(Sums& sums, Floats row, const ColumnFactors& factors) {
        for (size_t y = 0; y < HALF; ++y) {
            const Floats product = row * factors[V][y];
            if constexpr (V == 0) {
                sums[y] = sums[SIDE - 1 - y] = product;
            } else {
                sums[y] += product;
                if constexpr (V % 2 == 0)
                    sums[SIDE - 1 - y] += product;
                else
                    sums[SIDE - 1 - y] -= product;
            }
        }
    }

    // Rows past the last one used are zero and add nothing.
    template <size_t V = 0>
    void add_rows(Sums& sums, size_t half, const ColumnFactors& factors, size_t used_rows) const {
        add_row<V>(sums, rows_[V][half], factors);
        if constexpr (V + 1 < SIDE) {
            if (V + 1 < used_rows)
                add_rows<V + 1>(sums, half, factors, used_rows);
        }
    }

    std::array<__m128i, SIDE> levels(size_t half, const ColumnFactors& factors, size_t used_rows) const {
        Sums sums;
        add_rows(sums, half, factors, used_rows);

        std::array<__m128i, SIDE> levels;
        for (size_t y = 0; y < SIDE; ++y)
            levels[y] = level_of(sums[y]);
        return levels;
    }

    std::array<std::array<Floats, 2>, SIDE> rows_{};
};

// The samples of one component for one row of MCUs.
struct Plane {
    const Component& component;
    Shortcuts shortcuts;
    size_t stride;
    base::Buffer<> samples;
    base::Buffer<> widened; // one row of samples for each pixel
    int32_t pred = 0;       // the last block's DC value
    size_t origin = 0;      // the first row of samples of the row of MCUs, when the samples are those of the whole
};

class Scan {
public:
    Scan(base::Bytes data, const Parameters& parameters) : in_(data), parameters_(parameters) {
        for (const Component& component : parameters.components) {
            hmax_ = std::max(hmax_, component.h);
            vmax_ = std::max(vmax_, component.v);
        }
        mcus_across_ = base::div_ceil(parameters_.width, SIDE * hmax_);
        mcus_down_ = base::div_ceil(parameters_.height, SIDE * vmax_);
    }

    // What the picture is made into: its own size, or reduced to fit the bound.
    gfx::png::Bound output_size(std::optional<gfx::png::Bound> bound) const {
        return bound ? gfx::png::fitted(parameters_.width, parameters_.height, *bound)
                     : gfx::png::Bound{uint32_t(parameters_.width), uint32_t(parameters_.height)};
    }

    uint64_t bytes_needed(gfx::png::Bound output, bool whole_planes) const;
    std::optional<gfx::png::Image> decode(std::optional<gfx::png::Bound> bound);

    // For components that come in scans of their own: every plane holds the whole picture's samples, each scan fills
    // those of its components, and the pixels are made after the last.
    bool hold_whole_planes();
    std::optional<size_t> add_scan(base::Bytes data, std::span<const size_t> components);
    std::optional<gfx::png::Image> pixels_of_whole_planes(std::optional<gfx::png::Bound> bound);

private:
    bool make_planes(size_t rows_of_mcus);
    void restart_if_due(size_t mcu);
    bool read_mcu(size_t mcu_x);
    bool read_mcu_of(std::span<Plane* const> planes, size_t mcu_x, size_t mcu_y);
    const uint8_t* plane_row(const Plane& plane, size_t row) const;
    bool read_block(Plane& plane, uint8_t* corner);
    void add_pixels(size_t first_row, gfx::png::PictureRows& pixels);
    const uint8_t* full_row(Plane& plane, size_t row) const;

    BitReader in_;
    const Parameters& parameters_;
    const Cosines& cosines_ = cos_table();
    const ColumnFactors column_factors_ = column_factors(cosines_);
    size_t hmax_ = 1;
    size_t vmax_ = 1;
    size_t mcus_across_;
    size_t mcus_down_;
    std::vector<Plane> planes_;
    base::Buffer<uint32_t> row_;
    ChromaTerms chroma_;
};

// A bound that a caller can know from the header alone: the pixels made, and every component's samples for one row of
// MCUs or, with whole planes, for all of them. Sides are 16-bit numbers and sampling factors at most 15, so only the
// number of components can make this large.
uint64_t Scan::bytes_needed(gfx::png::Bound output, bool whole_planes) const {
    uint64_t bytes = sizeof(uint32_t) * uint64_t{output.width} * output.height;
    const size_t rows_of_mcus = whole_planes ? mcus_down_ : 1;
    for (const Component& component : parameters_.components)
        bytes = base::saturating_add(bytes, mcus_across_ * SIDE * component.h * rows_of_mcus * SIDE * component.v);
    return bytes;
}

bool Scan::make_planes(size_t rows_of_mcus) {
    const size_t padded = base::align_up(parameters_.width, GROUP) + GROUP;
    for (const Component& component : parameters_.components) {
        const size_t stride = mcus_across_ * SIDE * component.h;
        if (component.td >= TABLES)
            return false;
        auto samples = base::Buffer<>::create(stride * SIDE * component.v * rows_of_mcus + GROUP);
        auto widened = base::Buffer<>::create(padded);
        if (!samples || !widened)
            return false;
        planes_.push_back(
            {component, shortcuts_of(parameters_.ac[component.ta]), stride, std::move(*samples), std::move(*widened)});
    }
    auto row = base::Buffer<uint32_t>::create(padded);
    auto chroma = ChromaTerms::create(padded);
    if (!row || !chroma)
        return false;
    row_ = std::move(*row);
    chroma_ = std::move(*chroma);
    return true;
}

void Scan::restart_if_due(size_t mcu) {
    const size_t interval = parameters_.restart_interval;
    if (interval > 0 && mcu > 0 && mcu % interval == 0) {
        in_.restart();
        for (Plane& plane : planes_)
            plane.pred = 0;
    }
}

std::optional<gfx::png::Image> Scan::decode(std::optional<gfx::png::Bound> bound) {
    if (!make_planes(1))
        return std::nullopt;

    auto pixels = TRY(gfx::png::PictureRows::create(parameters_.width, parameters_.height, bound));
    for (size_t mcu_y = 0; mcu_y < mcus_down_; ++mcu_y) {
        for (size_t mcu_x = 0; mcu_x < mcus_across_; ++mcu_x) {
            restart_if_due(mcu_y * mcus_across_ + mcu_x);
            if (!read_mcu(mcu_x))
                return std::nullopt;
        }
        add_pixels(mcu_y * SIDE * vmax_, pixels);
    }
    return pixels.take();
}

bool Scan::hold_whole_planes() {
    return make_planes(mcus_down_);
}

// A scan of one component is not interleaved: its blocks come row by row over that component's own size, each
// block an MCU. A scan of several has the MCUs of the frame, with only the blocks of its components.
std::optional<size_t> Scan::add_scan(base::Bytes data, std::span<const size_t> components) {
    in_ = BitReader{data};
    std::vector<Plane*> planes;
    for (const size_t index : components) {
        Plane& plane = planes_[index];
        if (plane.component.td >= TABLES)
            return std::nullopt;
        plane.shortcuts = shortcuts_of(parameters_.ac[plane.component.ta]);
        plane.pred = 0;
        planes.push_back(&plane);
    }

    if (planes.size() == 1) {
        Plane& plane = *planes.front();
        const Component& component = plane.component;
        const size_t across = base::div_ceil(base::div_ceil(parameters_.width * component.h, hmax_), SIDE);
        const size_t down = base::div_ceil(base::div_ceil(parameters_.height * component.v, vmax_), SIDE);
        for (size_t y = 0; y < down; ++y) {
            for (size_t x = 0; x < across; ++x) {
                restart_if_due(y * across + x);
                if (!read_block(plane, &plane.samples[(y * SIDE * plane.stride) + x * SIDE]))
                    return std::nullopt;
            }
        }
    } else {
        for (size_t mcu_y = 0; mcu_y < mcus_down_; ++mcu_y) {
            for (size_t mcu_x = 0; mcu_x < mcus_across_; ++mcu_x) {
                restart_if_due(mcu_y * mcus_across_ + mcu_x);
                if (!read_mcu_of(planes, mcu_x, mcu_y))
                    return std::nullopt;
            }
        }
    }
    return in_.position() - data.data();
}

std::optional<gfx::png::Image> Scan::pixels_of_whole_planes(std::optional<gfx::png::Bound> bound) {
    auto pixels = TRY(gfx::png::PictureRows::create(parameters_.width, parameters_.height, bound));
    for (size_t mcu_y = 0; mcu_y < mcus_down_; ++mcu_y) {
        for (Plane& plane : planes_)
            plane.origin = mcu_y * SIDE * plane.component.v;
        add_pixels(mcu_y * SIDE * vmax_, pixels);
    }
    return pixels.take();
}

bool Scan::read_mcu_of(std::span<Plane* const> planes, size_t mcu_x, size_t mcu_y) {
    for (Plane* plane : planes) {
        const Component& component = plane->component;
        for (size_t y = 0; y < component.v; ++y) {
            const size_t row = (mcu_y * component.v + y) * SIDE;
            for (size_t x = mcu_x * component.h; x < (mcu_x + 1) * component.h; ++x) {
                if (!read_block(*plane, &plane->samples[row * plane->stride + x * SIDE]))
                    return false;
            }
        }
    }
    return true;
}

bool Scan::read_mcu(size_t mcu_x) {
    for (Plane& plane : planes_) {
        const Component& component = plane.component;
        for (size_t y = 0; y < component.v; ++y) {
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

    const uint16_t* quantisation = parameters_.quantisation[plane.component.tq].data();
    const Huffman& ac = parameters_.ac[plane.component.ta];
    const Shortcut* shortcuts = plane.shortcuts.data();
    BitReader in = in_; // a copy of its own, which can stay in registers
    Block block;

    const std::optional<uint8_t> dc_size = in.symbol(parameters_.dc[plane.component.td]);
    if (!dc_size || *dc_size > LARGEST_DC_SIZE)
        return false;

    // In a hostile file the sum and the product wrap round, which only spoils the picture.
    plane.pred += in.receive(*dc_size);
    size_t used_rows = block.add(0, plane.pred * quantisation[0], cosines_, 0);

    for (size_t index = 1; index < COEFFICIENTS; ++index) {
        in.fill();
        const Shortcut shortcut = shortcuts[in.peek(Shortcut::BITS)];
        if (shortcut.length > 0 && index + shortcut.zeros < COEFFICIENTS) {
            in.skip(shortcut.length);
            index += shortcut.zeros;
            used_rows = block.add(ZIG_ZAG[index], shortcut.value * quantisation[index], cosines_, used_rows);
            continue;
        }
        if (shortcut.zeros == Shortcut::END_OF_BLOCK) {
            in.skip(shortcut.length);
            break;
        }

        const std::optional<uint8_t> zeros_and_size = in.symbol(ac);
        if (!zeros_and_size)
            return false;

        const unsigned size = *zeros_and_size & 0xF;
        index += *zeros_and_size >> 4;
        if (index >= COEFFICIENTS || (size == 0 && *zeros_and_size != SIXTEEN_ZEROS))
            break;
        used_rows = block.add(ZIG_ZAG[index], in.receive(size) * quantisation[index], cosines_, used_rows);
    }

    in_ = in;
    block.store(corner, plane.stride, column_factors_, used_rows);
    return true;
}

// The samples of a component for a row of pixels of the band.
const uint8_t* Scan::plane_row(const Plane& plane, size_t row) const {
    return &plane.samples[(plane.origin + plane.component.v * row / vmax_) * plane.stride];
}

// One sample for each pixel of a row of the band. Those of a subsampled component are repeated.
const uint8_t* Scan::full_row(Plane& plane, size_t row) const {
    const uint8_t* sample = plane_row(plane, row);
    const size_t step = plane.component.h;
    const size_t whole = hmax_;
    if (step == whole)
        return sample;

    uint8_t* repeated = plane.widened.data();
    if (2 * step == whole) {
        for (size_t x = 0; x < parameters_.width; x += 2 * GROUP) {
            const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + x / 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(repeated + x), _mm_unpacklo_epi8(pairs, pairs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(repeated + x + GROUP), _mm_unpackhi_epi8(pairs, pairs));
        }
        return repeated;
    }

    size_t fraction = 0;
    for (size_t x = 0; x < parameters_.width; ++x) {
        repeated[x] = *sample;
        fraction += step;
        if (fraction >= whole) {
            fraction -= whole;
            ++sample;
        }
    }
    return repeated;
}

// Grey needs no transform. Three components are YCbCr, or RGB (below); ink (CMYK, YCCK) and transforms of other
// values would come out in wrong colours.
bool has_known_colours(const Parameters& parameters) {
    const auto transform = parameters.adobe_transform;
    switch (parameters.components.size()) {
    case 1:
    case 2: return true;
    case 3:
        return !transform || parameters.jfif || *transform == uint8_t(Transform::None) ||
               *transform == uint8_t(Transform::YCbCr);
    default: return false;
    }
}

// Three components are red, green and blue where an Adobe segment says so in a file without a JFIF segment, or where,
// with neither segment, their identifiers are the letters R, G and B.
bool holds_rgb(const Parameters& parameters) {
    if (parameters.jfif)
        return false;
    if (parameters.adobe_transform)
        return *parameters.adobe_transform == uint8_t(Transform::None);
    const auto& components = parameters.components;
    return components.size() == 3 && components[0].id == 'R' && components[1].id == 'G' && components[2].id == 'B';
}

// The rows of pixels that the band holds.
void Scan::add_pixels(size_t first_row, gfx::png::PictureRows& pixels) {
    constexpr size_t COLOUR_PLANES = 3;
    const size_t width = parameters_.width;
    const size_t rows = std::min(SIDE * vmax_, parameters_.height - first_row);
    const bool rgb = holds_rgb(parameters_);

    chroma_.forget();
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* luma = full_row(planes_[0], row);
        if (planes_.size() < COLOUR_PLANES) {
            grey_to_pixels(luma, row_.data(), width);
        } else if (rgb) {
            rgb_to_pixels(luma, full_row(planes_[1], row), full_row(planes_[2], row), row_.data(), width);
        } else {
            const Plane& cb = planes_[1];
            const Plane& cr = planes_[2];
            const size_t cb_row = cb.component.v * row / vmax_;
            const size_t cr_row = cr.component.v * row / vmax_;
            const bool halved = 2 * cb.component.h == hmax_ && 2 * cr.component.h == hmax_;
            if (!chroma_.are_of(cb_row, cr_row)) {
                if (halved)
                    chroma_.compute(plane_row(cb, row), plane_row(cr, row), width, true);
                else
                    chroma_.compute(full_row(planes_[1], row), full_row(planes_[2], row), width, false);
            }
            chroma_.to_pixels(luma, row_.data(), width);
        }
        pixels.add_row({row_.data(), width});
    }
}

} // namespace

std::optional<gfx::png::Image> scan(base::Bytes data, const Parameters& parameters, Budget budget, NextScan next) {
    const uint64_t pixels = parameters.width * parameters.height;
    if (pixels == 0 || pixels > std::min(MAX_PIXELS, budget.pixels) || parameters.components.empty())
        return std::nullopt;
    if (!has_known_colours(parameters))
        return std::nullopt;

    Scan decoder{data, parameters};
    const gfx::png::Bound output = decoder.output_size(budget.bound);
    const bool interleaved = parameters.in_scan.size() == parameters.components.size();
    if (decoder.bytes_needed(output, !interleaved) > budget.bytes)
        return std::nullopt;
    if (interleaved)
        return decoder.decode(budget.bound);

    // Each component in a scan of its own, or some of them together. A sequential file sends each component once, so
    // a scan that sends one again is refused, and no scan is read after the last component: a file cannot make the
    // decoder go over the whole picture more often than it has components.
    if (!decoder.hold_whole_planes())
        return std::nullopt;
    std::vector<bool> decoded(parameters.components.size());
    for (std::optional<base::Bytes> current = data; current;) {
        for (const size_t component : parameters.in_scan) {
            if (decoded[component])
                return std::nullopt;
            decoded[component] = true;
        }
        const size_t used = TRY(decoder.add_scan(*current, parameters.in_scan));
        if (std::ranges::all_of(decoded, std::identity{}))
            break;
        current = next(current->subspan(used));
    }
    return parameters.refused ? std::nullopt : decoder.pixels_of_whole_planes(budget.bound);
}

} // namespace kovra::web::jpeg

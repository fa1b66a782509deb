#include "gfx/inflate.h"

#include <algorithm>
#include <array>

#include "base/buffer.h"

namespace gfx::png {
namespace {

constexpr uint32_t MAX_CODE_LENGTH = 15;
constexpr size_t LITERAL_SYMBOLS = 288;
constexpr size_t DISTANCE_SYMBOLS = 32;
constexpr uint32_t END_OF_BLOCK = 256;

// A symbol that stands for a number: its base plus so many further bits.
struct Range {
    uint16_t base;
    uint8_t extra_bits;
};

constexpr std::array<Range, 29> LENGTHS{{{3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},  {8, 0},  {9, 0},  {10, 0},
                                         {11, 1},  {13, 1},  {15, 1},  {17, 1},  {19, 2}, {23, 2}, {27, 2}, {31, 2},
                                         {35, 3},  {43, 3},  {51, 3},  {59, 3},  {67, 4}, {83, 4}, {99, 4}, {115, 4},
                                         {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0}}};

constexpr std::array<Range, 30> DISTANCES{{{1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},
                                           {9, 2},     {13, 2},    {17, 3},    {25, 3},     {33, 4},     {49, 4},
                                           {65, 5},    {97, 5},    {129, 6},   {193, 6},    {257, 7},    {385, 7},
                                           {513, 8},   {769, 8},   {1025, 9},  {1537, 9},   {2049, 10},  {3073, 10},
                                           {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13}}};

// The symbols 16 (repeat the last length), 17 and 18 (zeros) of the code that describes a block's codes.
constexpr uint32_t REPEAT_PREVIOUS = 16;
constexpr std::array<Range, 3> REPEATS{{{3, 2}, {3, 3}, {11, 7}}};
constexpr std::array<uint8_t, 19> CODE_LENGTH_ORDER{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Reads the stream least significant bit first.
class Bits {
public:
    explicit Bits(std::span<const uint8_t> input) : rest_(input) {}

    // The next MAX_CODE_LENGTH bits or more, padded with zeros at the end of the input.
    uint64_t peek() {
        if (count_ < MAX_CODE_LENGTH)
            refill();
        return buffer_;
    }

    bool skip(uint32_t count) {
        if (count > count_)
            return false;
        buffer_ >>= count;
        count_ -= count;
        return true;
    }

    std::optional<uint32_t> take(uint32_t count) {
        if (count_ < count)
            refill();
        const uint32_t value = buffer_ & ((1u << count) - 1);
        return skip(count) ? std::optional(value) : std::nullopt;
    }

    std::optional<uint32_t> take(const Range& range) {
        return take(range.extra_bits).transform([&](uint32_t extra) { return range.base + extra; });
    }

    // Drops what is left of the current byte and takes whole ones.
    std::optional<std::span<const uint8_t>> take_bytes(size_t length) {
        const size_t buffered = count_ / 8;
        const std::span<const uint8_t> unread{rest_.data() - buffered, rest_.size() + buffered};
        if (length > unread.size())
            return std::nullopt;

        *this = Bits{unread.subspan(length)};
        return unread.first(length);
    }

private:
    void refill() {
        if (rest_.size() >= sizeof(uint64_t)) {
            // The bits that do not count yet are harmless: the next refill puts the same ones in the same place.
            uint64_t word;
            __builtin_memcpy(&word, rest_.data(), sizeof word);
            buffer_ |= word << count_;
            rest_ = rest_.subspan((63 - count_) / 8);
            count_ |= 56;
            return;
        }

        for (; count_ < 56 && !rest_.empty(); count_ += 8) {
            buffer_ |= uint64_t{rest_.front()} << count_;
            rest_ = rest_.subspan(1);
        }
    }

    std::span<const uint8_t> rest_;
    uint64_t buffer_ = 0;
    uint32_t count_ = 0;
};

// A canonical Huffman code. Sets of lengths with too many or too few codes are accepted: the surplus can never be
// reached, and a gap fails when the stream runs into it.
class Huffman {
public:
    explicit Huffman(std::span<const uint8_t> lengths) {
        for (const uint8_t length : lengths)
            ++counts_[length];
        counts_[0] = 0;

        std::array<uint16_t, MAX_CODE_LENGTH + 1> offsets{};
        for (uint32_t length = 1; length < MAX_CODE_LENGTH; ++length)
            offsets[length + 1] = offsets[length] + counts_[length];
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] != 0)
                symbols_[offsets[lengths[symbol]]++] = symbol;
        }

        fill_table();
    }

    [[gnu::always_inline]] std::optional<uint32_t> decode(Bits& bits) const {
        const uint64_t upcoming = bits.peek();
        Match match = table_[upcoming % table_.size()];
        if (match.length == 0)
            match = search(upcoming);

        if (match.length == 0 || !bits.skip(match.length))
            return std::nullopt;
        return uint32_t{match.symbol};
    }

private:
    static constexpr uint32_t TABLE_BITS = 10;

    struct Match {
        uint16_t length : 4; // 0: none
        uint16_t symbol : 12;
    };

    // Codes are stored most significant bit first, so the table is indexed by their mirror images.
    void fill_table() {
        uint32_t code = 0;
        size_t index = 0;
        for (uint16_t length = 1; length <= TABLE_BITS; ++length, code *= 2) {
            for (uint32_t i = 0; i < counts_[length]; ++i, ++code, ++index) {
                if (code >> length != 0)
                    return;
                for (size_t slot = __builtin_bitreverse32(code) >> (32 - length); slot < table_.size();
                     slot += 1 << length)
                    table_[slot] = {length, symbols_[index]};
            }
        }
    }

    // For the codes that are too long for the table: one bit at a time.
    Match search(uint64_t upcoming) const {
        uint32_t code = 0;
        uint32_t first = 0;
        uint32_t index = 0;
        for (uint16_t length = 1; length <= MAX_CODE_LENGTH; ++length, upcoming >>= 1) {
            code |= upcoming & 1;
            if (code - first < counts_[length])
                return {length, symbols_[index + code - first]};

            index += counts_[length];
            first = (first + counts_[length]) * 2;
            code *= 2;
        }
        return {};
    }

    std::array<uint16_t, MAX_CODE_LENGTH + 1> counts_{}; // how many codes have each length
    std::array<uint16_t, LITERAL_SYMBOLS> symbols_{};    // by code length, then by value
    std::array<Match, 1 << TABLE_BITS> table_{};
};

// The distance that a match may reach back.
constexpr size_t WINDOW = 32 * 1024;

class Output {
public:
    // With a sink, the buffer is a window that is emptied into the sink whenever it is full, but for the last WINDOW
    // bytes; the limit then counts all that went through it.
    explicit Output(std::span<uint8_t> buffer, size_t limit = SIZE_MAX, const InflateSink* sink = nullptr)
        : data_(buffer.data()), capacity_(buffer.size() - INFLATE_SLACK), limit_(limit), sink_(sink),
          room_(std::min(capacity_, limit)) {}

    size_t size() const { return handed_ + size_ + dropped_; }

    bool put(uint8_t byte) {
        if (size_ >= room_ && !make_room(1))
            return false;
        data_[size_++] = byte;
        return true;
    }

    void put_stored(std::span<const uint8_t> bytes) {
        while (!bytes.empty() && (size_ < room_ || make_room(1))) {
            const size_t taken = std::min(bytes.size(), room_ - size_);
            std::copy_n(bytes.data(), taken, data_ + size_);
            size_ += taken;
            bytes = bytes.subspan(taken);
        }
        dropped_ += bytes.size();
    }

    // Appends what was written `distance` bytes ago, which may run into what is being appended.
    bool repeat(size_t distance, size_t length) {
        if (size_ + length > room_ && !make_room(length))
            return false;
        if (distance > size_)
            return false;

        uint8_t* target = data_ + size_;
        size_ += length;

        // A pattern shorter than a word is first repeated bytewise, until whole words can be taken from behind.
        size_t done = 0;
        size_t period = distance;
        if (distance < INFLATE_SLACK) {
            for (; done < INFLATE_SLACK; ++done)
                target[done] = *(target + done - distance);
            constexpr std::array<uint8_t, INFLATE_SLACK> MULTIPLE_PAST_A_WORD{0, 8, 8, 9, 8, 10, 12, 14};
            period = MULTIPLE_PAST_A_WORD[distance];
        }
        for (; done < length; done += INFLATE_SLACK)
            __builtin_memcpy(target + done, target + done - period, INFLATE_SLACK);
        return true;
    }

    // Hands the sink what it has not had yet.
    bool flush() {
        const bool taken = !sink_ || (*sink_)({data_ + pending_, size_ - pending_});
        pending_ = size_;
        return taken;
    }

private:
    // Empties the window into the sink but for what matches may still reach, so that `length` more bytes fit.
    bool make_room(size_t length) {
        if (!sink_ || size_ <= WINDOW || !flush())
            return false;

        const size_t moved = size_ - WINDOW;
        std::copy_n(data_ + moved, WINDOW, data_);
        handed_ += moved;
        size_ = pending_ = WINDOW;
        room_ = WINDOW + std::min(capacity_ - WINDOW, limit_ - handed_ - WINDOW);
        return size_ + length <= room_;
    }

    uint8_t* data_;
    size_t capacity_;
    size_t limit_;
    const InflateSink* sink_;
    size_t room_;        // where writing must stop: the end of the buffer or the limit, whichever comes first
    size_t size_ = 0;    // in the buffer
    size_t pending_ = 0; // of those, the ones before this were handed to the sink
    size_t handed_ = 0;  // and moved out of the buffer
    size_t dropped_ = 0; // of stored blocks beyond the limit
};

[[gnu::always_inline]] inline bool inflate_match(Bits& bits, Output& output, uint32_t length_symbol,
                                                 const Huffman& distances) {
    if (length_symbol >= LENGTHS.size())
        return false;
    const auto length = bits.take(LENGTHS[length_symbol]);
    const auto distance_symbol = distances.decode(bits);
    if (!length || !distance_symbol || *distance_symbol >= DISTANCES.size())
        return false;

    const auto distance = bits.take(DISTANCES[*distance_symbol]);
    return distance && output.repeat(*distance, *length);
}

bool inflate_block(Bits& shared_bits, Output& shared_output, const Huffman& literals, const Huffman& distances) {
    // Local copies stay in registers; through the references, every byte written could have changed them.
    Bits bits = shared_bits;
    Output output = shared_output;

    for (;;) {
        const auto symbol = literals.decode(bits);
        if (!symbol)
            return false;
        if (*symbol == END_OF_BLOCK)
            break;

        const bool written = *symbol < END_OF_BLOCK
                                 ? output.put(*symbol)
                                 : inflate_match(bits, output, *symbol - END_OF_BLOCK - 1, distances);
        if (!written)
            return false;
    }

    shared_bits = bits;
    shared_output = output;
    return true;
}

// The length is followed by its complement, which is not compared.
bool stored_block(Bits& bits, Output& output) {
    const auto header = bits.take_bytes(4);
    const auto bytes = header ? bits.take_bytes((*header)[0] | (*header)[1] << 8) : std::nullopt;
    if (bytes)
        output.put_stored(*bytes);
    return bytes.has_value();
}

bool fixed_block(Bits& bits, Output& output) {
    std::array<uint8_t, LITERAL_SYMBOLS> literal_lengths;
    literal_lengths.fill(8);
    std::fill(&literal_lengths[144], &literal_lengths[256], 9);
    std::fill(&literal_lengths[256], &literal_lengths[280], 7);

    std::array<uint8_t, DISTANCES.size()> distance_lengths;
    distance_lengths.fill(5);
    return inflate_block(bits, output, Huffman{literal_lengths}, Huffman{distance_lengths});
}

bool read_code_lengths(Bits& bits, const Huffman& code, std::span<uint8_t> lengths) {
    for (size_t filled = 0; filled < lengths.size();) {
        const auto symbol = code.decode(bits);
        if (!symbol || (*symbol == REPEAT_PREVIOUS && filled == 0))
            return false;
        if (*symbol < REPEAT_PREVIOUS) {
            lengths[filled++] = *symbol;
            continue;
        }

        const auto count = bits.take(REPEATS[*symbol - REPEAT_PREVIOUS]);
        if (!count || *count > lengths.size() - filled)
            return false;
        const uint8_t length = *symbol == REPEAT_PREVIOUS ? lengths[filled - 1] : 0;
        std::ranges::fill(lengths.subspan(filled, *count), length);
        filled += *count;
    }
    return true;
}

bool dynamic_block(Bits& bits, Output& output) {
    const auto literal_count = bits.take(Range{257, 5});
    const auto distance_count = bits.take(Range{1, 5});
    const auto length_code_count = bits.take(Range{4, 4});
    if (!literal_count || !distance_count || !length_code_count)
        return false;

    std::array<uint8_t, CODE_LENGTH_ORDER.size()> length_code{};
    for (const uint8_t symbol : std::span(CODE_LENGTH_ORDER).first(*length_code_count)) {
        const auto length = bits.take(3);
        if (!length)
            return false;
        length_code[symbol] = *length;
    }

    std::array<uint8_t, LITERAL_SYMBOLS + DISTANCE_SYMBOLS> storage{};
    const auto lengths = std::span(storage).first(*literal_count + *distance_count);
    return read_code_lengths(bits, Huffman{length_code}, lengths) &&
           inflate_block(bits, output, Huffman{lengths.first(*literal_count)}, Huffman{lengths.last(*distance_count)});
}

bool has_zlib_header(std::span<const uint8_t> stream) {
    constexpr uint8_t DEFLATE = 8;
    return stream.size() >= 2 && (stream[0] & 0x0F) == DEFLATE && (stream[0] << 8 | stream[1]) % 31 == 0;
}

} // namespace

namespace {

std::optional<size_t> inflate_into(std::span<const uint8_t> stream, Output& output) {
    static constexpr std::array BLOCK_TYPES{stored_block, fixed_block, dynamic_block};
    if (!has_zlib_header(stream))
        return std::nullopt;

    Bits bits{stream.subspan(2)};
    for (;;) {
        const auto is_last = bits.take(1);
        const auto type = bits.take(2);
        if (!is_last || !type || *type >= BLOCK_TYPES.size() || !BLOCK_TYPES[*type](bits, output))
            return std::nullopt;
        if (*is_last)
            return output.flush() ? std::optional(output.size()) : std::nullopt;
    }
}

} // namespace

std::optional<size_t> inflate(std::span<const uint8_t> stream, std::span<uint8_t> buffer) {
    if (buffer.size() < INFLATE_SLACK)
        return std::nullopt;
    Output output{buffer};
    return inflate_into(stream, output);
}

std::optional<size_t> inflate(std::span<const uint8_t> stream, size_t limit, InflateSink sink) {
    // Room for the window and for a good run of bytes after it, so that the window is moved seldom.
    constexpr size_t BUFFER = 4 * WINDOW;
    auto buffer = base::Buffer<>::create(BUFFER + INFLATE_SLACK);
    if (!buffer)
        return std::nullopt;
    Output output{buffer->span(), limit, &sink};
    return inflate_into(stream, output);
}

} // namespace gfx::png

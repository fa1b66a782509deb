#include "user/src/mp3/tags.h"

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace kovra::mp3 {
namespace {

using namespace std::string_view_literals;

// The ID3v2 header.
constexpr size_t VERSION_AT = 3;
constexpr size_t FLAGS_AT = 5;
constexpr size_t SIZE_AT = 6;
constexpr uint8_t HAS_FOOTER = 0x10;
constexpr uint8_t HAS_EXTENDED_HEADER = 0x40;

// Text encodings; every other number counts as Latin-1.
constexpr uint8_t UTF16_WITH_MARK = 1;
constexpr uint8_t UTF16_BIG_ENDIAN = 2;
constexpr uint8_t UTF8 = 3;

constexpr unsigned SYNCSAFE_BITS = 7;

struct TextFrame {
    std::string_view name;
    std::string_view old_name; // in ID3v2.2
    std::string Tags::* field;
};

constexpr TextFrame TEXT_FRAMES[] = {
    {"TIT2", "TT2", &Tags::title},
    {"TPE1", "TP1", &Tags::artist},
    {"TALB", "TAL", &Tags::album},
};

// A big-endian number of which only the low bits of each byte count.
uint64_t number(base::Bytes bytes, unsigned bits_per_byte) {
    uint64_t value = 0;
    for (const uint8_t byte : bytes)
        value = value << bits_per_byte | (byte & ((1 << bits_per_byte) - 1));
    return value;
}

std::string latin1(base::Bytes bytes) {
    std::string text;
    for (const uint8_t code : bytes)
        base::utf8::append(text, code);
    return text;
}

std::string utf16(base::Bytes bytes, bool big_endian) {
    std::u16string units;
    base::Reader in{bytes};
    while (const std::optional<uint16_t> unit = big_endian ? in.be<uint16_t>() : in.le<uint16_t>())
        units += char16_t{*unit};
    return base::utf8::from_utf16(units);
}

std::string decode_text(base::Bytes bytes, uint8_t encoding) {
    const bool big_mark = base::as_text(bytes).starts_with("\xFE\xFF");
    const bool little_mark = base::as_text(bytes).starts_with("\xFF\xFE");

    switch (encoding) {
    case UTF16_WITH_MARK: return utf16(bytes.subspan(big_mark || little_mark ? 2 : 0), big_mark);
    case UTF16_BIG_ENDIAN: return utf16(bytes, true);
    case UTF8: return base::utf8::lossy(bytes);
    default: return latin1(bytes);
    }
}

// The first of a text frame's values.
std::string id3_text(base::Bytes body) {
    if (body.empty())
        return {};

    const std::string text = decode_text(body.subspan(1), body[0]);
    return std::string{base::trim(std::string_view{text}.substr(0, text.find('\0')))};
}

// The length of the text at the start with its terminator, or of all the bytes when it has none.
size_t skip_terminated(base::Bytes bytes, uint8_t encoding) {
    const bool wide = encoding == UTF16_WITH_MARK || encoding == UTF16_BIG_ENDIAN;
    const std::string_view terminator = wide ? "\0\0"sv : "\0"sv;

    base::Reader in{bytes};
    while (const std::optional<base::Bytes> unit = in.take(terminator.size())) {
        if (base::as_text(*unit) == terminator)
            return in.position();
    }
    return bytes.size();
}

// The picture follows an encoding, its format, its type and a description.
std::optional<base::Bytes> attached_picture(base::Bytes body, bool old_layout) {
    constexpr size_t OLD_FORMAT_SIZE = 3;

    base::Reader in{body};
    const uint8_t encoding = TRY(in.u8());
    TRY(in.take(old_layout ? OLD_FORMAT_SIZE : skip_terminated(in.rest(), UTF8)));
    TRY(in.u8());
    TRY(in.take(skip_terminated(in.rest(), encoding)));
    return in.empty() ? std::nullopt : std::optional{in.rest()};
}

// What follows the header and the extended header.
base::Bytes frames_of(base::Bytes tag) {
    constexpr size_t SIZE_FIELD = 4;

    const base::Bytes rest = tag.subspan(ID3V2_HEADER_SIZE);
    if (!(tag[FLAGS_AT] & HAS_EXTENDED_HEADER) || rest.size() < SIZE_FIELD)
        return rest;

    const base::Bytes field = rest.first(SIZE_FIELD);
    const uint64_t extended = tag[VERSION_AT] >= 4 ? number(field, SYNCSAFE_BITS) : number(field, 8) + SIZE_FIELD;
    return rest.subspan(std::min(extended, rest.size()));
}

Tags read_id3v2(base::Bytes tag, bool want_picture) {
    const bool old_layout = tag[VERSION_AT] < 3;
    const size_t field_size = old_layout ? 3 : 4; // of a frame's name, and of its size
    const size_t flags_size = old_layout ? 0 : 2;
    const unsigned size_bits = tag[VERSION_AT] >= 4 ? SYNCSAFE_BITS : 8;

    Tags found;
    base::Reader in{frames_of(tag)};
    while (const std::optional<base::Bytes> header = in.take(2 * field_size + flags_size)) {
        const std::string_view name = base::as_text(header->first(field_size));
        const uint64_t size = number(header->subspan(field_size, field_size), size_bits);
        if (name[0] == '\0')
            break;

        const base::Bytes body = *in.take(std::min(size, in.remaining()));
        for (const TextFrame& frame : TEXT_FRAMES) {
            if (name == frame.name || name == frame.old_name)
                found.*frame.field = id3_text(body);
        }
        if (want_picture && !found.picture && (name == "APIC" || name == "PIC"))
            found.picture = attached_picture(body, old_layout);
        if (size == 0)
            break;
    }
    return found;
}

Tags read_id3v1(base::Bytes trailer) {
    constexpr std::string_view MARK = "TAG";
    constexpr size_t FIELD_SIZE = 30;
    if (!base::as_text(trailer).starts_with(MARK))
        return {};

    const auto field = [&](size_t index) {
        const std::string text = latin1(trailer.subspan(MARK.size() + index * FIELD_SIZE, FIELD_SIZE));
        return std::string{base::trim(base::trim_end(text, "\0 "sv))};
    };
    return {.title = field(0), .artist = field(1), .album = field(2)};
}

} // namespace

void Tags::fill_from(Tags other) {
    for (const TextFrame& frame : TEXT_FRAMES) {
        if ((this->*frame.field).empty())
            this->*frame.field = std::move(other.*frame.field);
    }
}

size_t id3v2_size(base::Bytes data) {
    if (data.size() < ID3V2_HEADER_SIZE || !base::as_text(data).starts_with("ID3"))
        return 0;

    const size_t footer = data[FLAGS_AT] & HAS_FOOTER ? ID3V2_HEADER_SIZE : 0;
    return ID3V2_HEADER_SIZE + number(data.subspan(SIZE_AT, 4), SYNCSAFE_BITS) + footer;
}

Tags tags(base::Bytes data, bool want_picture) {
    Tags found;
    if (const size_t size = id3v2_size(data))
        found = read_id3v2(data.first(std::min(size, data.size())), want_picture);
    if (found.title.empty() && data.size() >= ID3V1_SIZE)
        found.fill_from(read_id3v1(data.last(ID3V1_SIZE)));
    return found;
}

} // namespace kovra::mp3

// The walk through the marker segments, up to the first scan.
#include "user/src/web/jpeg.h"

#include <memory>
#include <numeric>

#include "base/try.h"
#include "user/src/web/jpeg_scan.h"

namespace kovra::web::jpeg {
namespace {

enum Marker : uint8_t {
    TEM = 0x01,
    SOF0 = 0xC0,
    SOF1 = 0xC1,
    DHT = 0xC4,
    JPG = 0xC8,
    DAC = 0xCC,
    SOF15 = 0xCF,
    RST0 = 0xD0,
    RST7 = 0xD7,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    DRI = 0xDD,
    APP0 = 0xE0,
    APP14 = 0xEE,
    FILL = 0xFF,
};

constexpr size_t MAX_COMPONENTS = 4;

// Empty when the segment makes the picture undecodable.
using Accepted = std::optional<std::monostate>;
constexpr std::monostate ACCEPTED;

std::optional<uint8_t> next_marker(base::Reader& in) {
    while (TRY(in.u8()) != FILL) {
    }

    uint8_t marker = FILL;
    while (marker == FILL)
        marker = TRY(in.u8());
    return marker;
}

Accepted read_frame_header(base::Reader in, Parameters& parameters) {
    // A picture has one frame. The scans decode into planes made for the frame that the first scan found, so one that
    // comes between scans and changes the size or the components leaves the picture undecodable.
    if (parameters.scanning)
        return std::nullopt;
    // Samples of 12 or 16 bits would come out as nonsense in 8.
    if (TRY(in.u8()) != 8)
        return std::nullopt;
    parameters.height = TRY(in.be<uint16_t>());
    parameters.width = TRY(in.be<uint16_t>());

    for (uint8_t left = TRY(in.u8()); left > 0; --left) {
        const auto [id, factors, table] = TRY(in.array<3>());
        if (parameters.components.size() == MAX_COMPONENTS)
            return std::nullopt;
        parameters.components.push_back(
            {id, std::max<size_t>(factors >> 4, 1), std::max<size_t>(factors & 0xF, 1), table % TABLES});
    }
    return ACCEPTED;
}

Accepted read_huffman_tables(base::Reader in, Parameters& parameters) {
    while (const std::optional<base::Bytes> head = in.take(1 + Huffman::LONGEST_CODE)) {
        const uint8_t name = head->front();
        const base::Bytes counts = head->subspan(1);
        const base::Bytes values = TRY(in.take(std::accumulate(counts.begin(), counts.end(), 0)));
        (name >> 4 == 0 ? parameters.dc : parameters.ac)[name % TABLES] = Huffman::build(counts, values);
    }
    return ACCEPTED;
}

Accepted read_quantisation_tables(base::Reader in, Parameters& parameters) {
    while (const std::optional<uint8_t> name = in.u8()) {
        for (uint16_t& entry : parameters.quantisation[*name % TABLES])
            entry = *name >> 4 == 0 ? TRY(in.u8()) : TRY(in.be<uint16_t>());
    }
    return ACCEPTED;
}

Accepted read_scan_header(base::Reader in, Parameters& parameters) {
    std::vector<Component>& components = parameters.components;
    parameters.in_scan.clear();
    for (uint8_t left = TRY(in.u8()); left > 0; --left) {
        const auto [id, tables] = TRY(in.array<2>());
        const auto component = std::ranges::find(components, id, &Component::id);
        const auto place = static_cast<size_t>(component - components.begin());
        if (component != components.end() && !std::ranges::contains(parameters.in_scan, place)) {
            component->td = tables >> 4;
            component->ta = tables % TABLES;
            parameters.in_scan.push_back(place);
        }
    }

    // A component on its own is not interleaved: its blocks come row by row, whatever its factors say.
    if (components.size() == 1)
        components[0].h = components[0].v = 1;
    return ACCEPTED;
}

// A JFIF file's three components are YCbCr, whatever an Adobe segment in it says.
void read_jfif_segment(base::Reader in, Parameters& parameters) {
    constexpr std::string_view SIGNATURE{"JFIF\0", 5};
    const auto head = in.take(SIGNATURE.size());
    parameters.jfif = parameters.jfif || (head && base::as_text(*head) == SIGNATURE);
}

// "Adobe", a version, two words of flags and the transform.
void read_adobe_segment(base::Reader in, Parameters& parameters) {
    constexpr std::string_view SIGNATURE = "Adobe";
    constexpr size_t TRANSFORM = 11;

    const auto head = in.take(TRANSFORM + 1);
    if (head && base::as_text(head->first(SIGNATURE.size())) == SIGNATURE)
        parameters.adobe_transform = (*head)[TRANSFORM];
}

Accepted read_segment(uint8_t marker, base::Reader in, Parameters& parameters) {
    switch (marker) {
    case SOF0:
    case SOF1: return read_frame_header(in, parameters);
    case DHT: return read_huffman_tables(in, parameters);
    case DQT: return read_quantisation_tables(in, parameters);
    case SOS: return read_scan_header(in, parameters);
    case DRI: parameters.restart_interval = TRY(in.be<uint16_t>()); return ACCEPTED;
    case APP0: read_jfif_segment(in, parameters); return ACCEPTED;
    case APP14: read_adobe_segment(in, parameters); return ACCEPTED;
    case JPG:
    case DAC: return ACCEPTED;
    default: break;
    }

    const bool is_other_kind_of_frame = marker > SOF1 && marker <= SOF15;
    return is_other_kind_of_frame ? Accepted{} : ACCEPTED;
}

} // namespace

Huffman Huffman::build(base::Bytes counts, base::Bytes values) {
    Huffman table{.values = values};
    int32_t code = 0;
    int32_t index = 0;
    for (unsigned length = 1; length <= LONGEST_CODE; ++length) {
        const int32_t count = counts[length - 1];
        table.valptr[length] = index;
        table.mincode[length] = code;
        table.maxcode[length] = count > 0 ? code + count - 1 : -1;
        index += count;
        code = 2 * (code + count);
    }

    for (uint32_t bits = 0; bits < table.short_codes.size(); ++bits) {
        if (const Symbol symbol = table.search(bits << (LONGEST_CODE - SHORT_CODE)); symbol.length <= SHORT_CODE)
            table.short_codes[bits] = symbol;
    }
    return table;
}

Huffman::Symbol Huffman::search(uint32_t bits) const {
    for (uint8_t length = 1; length <= LONGEST_CODE; ++length) {
        const int32_t code = bits >> (LONGEST_CODE - length);
        if (code > maxcode[length])
            continue;

        const int32_t index = code + valptr[length] - mincode[length];
        return index >= 0 && index < std::ssize(values) ? Symbol{values[index], length} : Symbol{};
    }
    return {};
}

namespace {

// What follows the header of the next scan, once the segments before it are read.
std::optional<base::Bytes> next_scan(base::Bytes rest, Parameters& parameters) {
    constexpr uint16_t LENGTH_FIELD = 2;

    base::Reader in{rest};
    for (;;) {
        const uint8_t marker = TRY(next_marker(in));
        if (marker == TEM || (marker >= RST0 && marker <= RST7))
            continue;

        const uint16_t length = TRY(in.be<uint16_t>());
        if (marker == EOI || length < LENGTH_FIELD)
            return std::nullopt;

        const base::Bytes segment = TRY(in.take(length - LENGTH_FIELD));
        if (!read_segment(marker, base::Reader{segment}, parameters)) {
            parameters.refused = true;
            return std::nullopt;
        }
        if (marker == SOS) {
            parameters.scanning = true;
            return in.rest();
        }
    }
}

} // namespace

std::optional<gfx::png::Image> decode(base::Bytes file, Budget budget) {
    constexpr uint16_t START_OF_IMAGE = 0xFFD8;

    base::Reader in{file};
    if (in.be<uint16_t>() != START_OF_IMAGE)
        return std::nullopt;

    const auto parameters = std::make_unique<Parameters>();
    const base::Bytes first = TRY(next_scan(in.rest(), *parameters));
    return scan(first, *parameters, budget, [&](base::Bytes rest) { return next_scan(rest, *parameters); });
}

} // namespace kovra::web::jpeg

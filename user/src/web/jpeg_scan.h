// What the segments of a JPEG file say about its scan, and the decoder of that scan.
#pragma once

#include "base/function_ref.h"
#include "user/src/web/jpeg.h"

namespace kovra::web::jpeg {

constexpr size_t SIDE = 8; // of a block
constexpr size_t COEFFICIENTS = SIDE * SIDE;
constexpr size_t TABLES = 4; // of each kind

// The decoding tables of T.81 Annex F.2.2.3, by code length. One that was never defined decodes nothing.
struct Huffman {
    static constexpr unsigned LONGEST_CODE = 16;
    static constexpr unsigned SHORT_CODE = 9;

    struct Symbol {
        uint8_t value;
        uint8_t length; // of its code; 0 when there is no such code
    };

    // `counts` has the number of codes of each length from 1 to 16.
    static Huffman build(base::Bytes counts, base::Bytes values);

    // The symbol whose code starts these 16 bits.
    Symbol decode(uint32_t bits) const {
        const Symbol symbol = short_codes[bits >> (LONGEST_CODE - SHORT_CODE)];
        return symbol.length > 0 ? symbol : search(bits);
    }

    Symbol search(uint32_t bits) const;

    base::Bytes values;
    std::array<int32_t, LONGEST_CODE + 1> maxcode{};
    std::array<int32_t, LONGEST_CODE + 1> valptr{};
    std::array<int32_t, LONGEST_CODE + 1> mincode{};
    std::array<Symbol, 1 << SHORT_CODE> short_codes{};
};

struct Component {
    uint8_t id;
    size_t h; // sampling factors
    size_t v;
    size_t tq;     // the quantisation table
    size_t td = 0; // the Huffman tables for DC and AC
    size_t ta = 0;
};

// What the components hold, as the Adobe segment's transform byte says: 0 none, 1 YCbCr, 2 YCCK.
enum class Transform : uint8_t { None = 0, YCbCr = 1, Ycck = 2 };

struct Parameters {
    std::optional<uint8_t> adobe_transform; // absent without an Adobe segment
    bool jfif = false;                      // a JFIF segment, which makes three components YCbCr
    size_t width = 0;
    size_t height = 0;
    std::vector<Component> components;
    std::vector<size_t> in_scan; // the places in `components` of those that the latest scan holds
    std::array<std::array<uint16_t, COEFFICIENTS>, TABLES> quantisation{}; // in zig-zag order
    std::array<Huffman, TABLES> dc;
    std::array<Huffman, TABLES> ac;
    size_t restart_interval = 0;
    bool scanning = false; // once the first scan's header is read
    bool refused = false;  // a segment made the picture undecodable; data that ends early does not
};

// Reads the segments that follow a scan's data, which start `rest`, and gives what follows the next scan's header;
// nothing when no scan follows.
using NextScan = base::FunctionRef<std::optional<base::Bytes>(base::Bytes rest)>;

// `data` is all that follows the first scan's header. When it runs out, the rest decodes from zero bits. When the
// first scan lacks some of the components, the scans that `next` finds give them.
std::optional<gfx::png::Image> scan(base::Bytes data, const Parameters& parameters, Budget budget, NextScan next);

} // namespace kovra::web::jpeg

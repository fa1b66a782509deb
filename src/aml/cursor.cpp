// The encodings of the AML grammar that are not operators.
#include "aml/cursor.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/try.h"

namespace aml::interp {

Result<Op> Cursor::peek_opcode() const {
    if (at_end())
        return unexpected_end();

    const Op first{data[pos]};
    if (first != Op::ExtendedPrefix)
        return first;
    if (pos + 1 >= end)
        return unexpected_end();
    return static_cast<Op>(data[pos] << 8 | data[pos + 1]);
}

bool Cursor::accept(Op op) {
    if (at_end() || Op{data[pos]} != op)
        return false;
    ++pos;
    return true;
}

Result<uint64_t> Cursor::uint(size_t width) {
    uint64_t number = 0;
    for (size_t i = 0; i < width; ++i)
        number |= uint64_t{TRY(byte())} << (8 * i);
    return number;
}

Result<std::span<const uint8_t>> Cursor::take_until(size_t until) {
    if (until < pos || until > end)
        return unexpected_end();
    const auto bytes = data.subspan(pos, until - pos);
    pos = until;
    return bytes;
}

Result<size_t> Cursor::pkg_length_raw() {
    const uint8_t lead = TRY(byte());
    const size_t following = lead >> 6;
    if (following == 0)
        return lead;
    return (lead & 0x0F) | TRY(uint(following)) << 4;
}

Result<size_t> Cursor::pkg_end() {
    const size_t start = pos; // the length counts its own bytes
    const size_t package_end = start + TRY(pkg_length_raw());
    if (package_end < pos || package_end > end)
        return unexpected_end();
    return package_end;
}

Result<size_t> Cursor::pkg_end_within() {
    const size_t start = pos;
    const size_t package_end = start + TRY(pkg_length_raw());
    if (package_end < pos)
        return unexpected_end();
    return std::min(package_end, end);
}

std::optional<size_t> Cursor::term_end() const {
    const auto op = peek_opcode();
    if (!op)
        return std::nullopt;
    Cursor term = *this;
    term.skip(*op);
    if (opens_package(*op)) {
        const auto package_end = term.pkg_end();
        return package_end ? std::optional{*package_end} : std::nullopt;
    }
    if (*op == Op::Name && term.name_string())
        return term.data_end();
    return std::nullopt;
}

// Where the data object of a Name, at `pos`, ends: its bytes are read, never evaluated, so that the length is known
// even of one that is too large or too deep to be made.
std::optional<size_t> Cursor::data_end() const {
    const auto op = peek_opcode();
    if (!op)
        return std::nullopt;
    Cursor data = *this;
    data.skip(*op);
    const auto after = [&](size_t width) {
        return data.pos + width <= end ? std::optional{data.pos + width} : std::nullopt;
    };
    switch (*op) {
    case Op::Zero:
    case Op::One:
    case Op::Ones:
    case Op::Revision: return data.pos;
    case Op::BytePrefix: return after(1);
    case Op::WordPrefix: return after(2);
    case Op::DWordPrefix: return after(4);
    case Op::QWordPrefix: return after(8);
    case Op::StringPrefix: {
        const auto text = data.data.subspan(data.pos, end - data.pos);
        const auto terminator = std::ranges::find(text, uint8_t{0});
        if (terminator == text.end())
            return std::nullopt;
        return data.pos + static_cast<size_t>(terminator - text.begin()) + 1;
    }
    case Op::Buffer:
    case Op::Package:
    case Op::VarPackage: {
        const auto package_end = data.pkg_end_within();
        return package_end ? std::optional{*package_end} : std::nullopt;
    }
    default: {
        Cursor path = *this; // a reference to another object
        if (!starts_name(*op) || !path.name_string())
            return std::nullopt;
        return path.pos;
    }
    }
}

Result<NameSeg> Cursor::name_seg() {
    return NameSeg{base::as_text(TRY(take_until(pos + NameSeg::SIZE)))};
}

Result<NamePath> Cursor::name_string() {
    NamePath path;
    path.absolute = accept(Op{ROOT_PREFIX});
    while (!path.absolute && accept(Op{PARENT_PREFIX}))
        ++path.parents;

    size_t count = 1;
    if (accept(Op{NULL_NAME}))
        count = 0;
    else if (accept(Op{DUAL_NAME_PREFIX}))
        count = 2;
    else if (accept(Op{MULTI_NAME_PREFIX}))
        count = TRY(byte());

    path.segments.reserve(count);
    for (size_t i = 0; i < count; ++i)
        path.segments.push_back(TRY(name_seg()));
    return path;
}

} // namespace aml::interp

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
    if (*op != Op::Name || !term.name_string())
        return std::nullopt;
    return term.data_end();
}

// A constant, a string, a buffer or a package, as a Name holds them.
std::optional<size_t> Cursor::data_end() const {
    constexpr std::pair<Op, size_t> FIXED[] = {
        {Op::BytePrefix, 1}, {Op::WordPrefix, 2}, {Op::DWordPrefix, 4}, {Op::QWordPrefix, 8}};
    const auto op = peek_opcode();
    if (!op)
        return std::nullopt;
    Cursor data = *this;
    data.skip(*op);
    if (*op == Op::Buffer || *op == Op::Package || *op == Op::VarPackage) {
        const auto package_end = data.pkg_end();
        return package_end ? std::optional{*package_end} : std::nullopt;
    }
    if (*op == Op::StringPrefix) {
        const auto rest = this->data.subspan(std::min(data.pos, end), end - std::min(data.pos, end));
        const auto terminator = std::ranges::find(rest, 0);
        return terminator == rest.end() ? std::nullopt : std::optional{data.pos + (terminator - rest.begin()) + 1};
    }
    for (const auto& [prefix, size] : FIXED) {
        if (*op == prefix)
            return data.pos + size <= end ? std::optional{data.pos + size} : std::nullopt;
    }
    return std::nullopt;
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

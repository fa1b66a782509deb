// The checked reader of AML byte code: opcodes, integers, package lengths and name strings.
#pragma once

#include <optional>
#include <span>

#include "aml/error.h"
#include "aml/name_path.h"
#include "aml/opcodes.h"

namespace aml::interp {

// Every read that would pass `end` fails with UnexpectedEnd.
struct Cursor {
    explicit Cursor(std::span<const uint8_t> bytes) : data(bytes), end(bytes.size()) {}

    bool at_end() const { return pos >= end; }

    Result<uint8_t> peek() const {
        if (at_end())
            return unexpected_end();
        return data[pos];
    }

    Result<uint8_t> byte() {
        if (at_end())
            return unexpected_end();
        return data[pos++];
    }

    // The one- or two-byte opcode at `pos`, which stays where it is.
    Result<Op> peek_opcode() const;
    // Steps over the opcode that `peek_opcode` gave.
    void skip(Op op) { pos += is_extended(op) ? 2 : 1; }
    // Steps over the one-byte opcode `op` if it comes next.
    bool accept(Op op);

    // A little-endian integer of 1 to 8 bytes.
    Result<uint64_t> uint(size_t width);
    // The bytes from `pos` up to `until`.
    Result<std::span<const uint8_t>> take_until(size_t until);

    Result<size_t> pkg_length_raw();
    // Reads a PkgLength and gives the position at which its package ends.
    Result<size_t> pkg_end();
    // The same for a package of data, which firmware sometimes declares longer than the term list that holds it:
    // such a package ends with the list.
    Result<size_t> pkg_end_within();
    // Where the term at `pos` ends, when its bytes tell that without running it: a package length after its opcode
    // that lies within `end`, or a Name whose data object's length is written in it.
    std::optional<size_t> term_end() const;
    std::optional<size_t> data_end() const;

    Result<NameSeg> name_seg();
    Result<NamePath> name_string();

    std::span<const uint8_t> data;
    size_t pos = 0;
    size_t end; // of the term list being read
};

} // namespace aml::interp

// A named little-endian field of an on-disk record, so that a layout reads like its data sheet:
//
//     constexpr base::Field<uint16_t> MAGIC{56};
//     if (MAGIC.get(superblock) == 0xEF53) …
#pragma once

#include "base/bytes.h"

namespace base {

// For records whose length has been checked: an offset out of range is a bug and traps.
template <std::integral T>
struct Field {
    size_t offset;

    T get(Bytes record) const { return load_le<T>(record, offset); }
    void set(MutableBytes record, T value) const { store_le<T>(record, offset, value); }
};

} // namespace base

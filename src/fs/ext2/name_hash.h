// The hash by which a hashed directory index orders its names, in the three kinds that the index's root can name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fs::ext2 {

enum class NameHash : uint8_t { Legacy = 0, HalfMd4 = 1, Tea = 2 };

// `seed` is the superblock's; all zero means none. Names are read as signed or unsigned bytes as the volume says.
// The lowest bit of the result is always clear, as the index keeps it for itself.
uint32_t name_hash(NameHash kind, std::string_view name, const std::array<uint32_t, 4>& seed, bool unsigned_bytes);

} // namespace fs::ext2

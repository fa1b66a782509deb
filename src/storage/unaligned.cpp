#include "storage/unaligned.h"

#include "base/buffer.h"
#include "base/math.h"

namespace storage {
namespace {

bool is_aligned(uint64_t unit, uint64_t position, uint64_t length) {
    return length == 0 || (position % unit == 0 && length % unit == 0);
}

// Room for all the units that a range touches.
Result<base::Buffer<uint8_t>> covering_buffer(uint64_t unit, uint64_t position, uint64_t length) {
    return TRY_OR(base::Buffer<uint8_t>::create(base::align_up(position % unit + length, unit)), "out of memory");
}

} // namespace

Result<void> read_unaligned(BlockDevice& device, uint64_t unit, uint64_t position, base::MutableBytes buffer) {
    if (is_aligned(unit, position, buffer.size()))
        return device.read(position / unit, buffer);

    auto units = TRY(covering_buffer(unit, position, buffer.size()));
    TRY(device.read(position / unit, units.span()));
    base::copy(buffer, units.span().subspan(position % unit, buffer.size()));
    return {};
}

Result<void> write_unaligned(BlockDevice& device, uint64_t unit, uint64_t position, base::Bytes bytes) {
    const uint64_t first = position / unit;
    if (is_aligned(unit, position, bytes.size()))
        return device.write(first, bytes);

    auto units = TRY(covering_buffer(unit, position, bytes.size()));
    TRY(device.read(first, units.span().first(unit)));
    if (units.size() > unit)
        TRY(device.read(first + units.size() / unit - 1, units.span().last(unit)));

    base::copy(units.span().subspan(position % unit), bytes);
    return device.write(first, units.span());
}

} // namespace storage

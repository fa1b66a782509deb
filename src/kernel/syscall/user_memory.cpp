// Copies across the system-call boundary.
#include "kernel/syscall/user_memory.h"

#include "base/utf8.h"
#include "memory/address_space.h"

namespace kernel::syscall {
namespace {

Result<void> reached(bool accessible) {
    return accessible ? Result<void>{} : std::unexpected(Errno::BadAddress);
}

} // namespace

Result<void> copy_from_user(base::MutableBytes target, uint64_t address) {
    return reached(memory::copy_from_user(target, address));
}

Result<void> copy_to_user(uint64_t address, base::Bytes source) {
    return reached(memory::copy_to_user(address, source));
}

Result<base::Buffer<>> UserBytes::read() const {
    TRY(reached(memory::user_range_accessible(address, length, false)));
    auto bytes = TRY_OR(base::Buffer<>::create(length), Errno::NoMemory);
    TRY(copy_from_user(bytes.span(), address));
    return bytes;
}

Result<std::string> UserText::read(uint64_t bound, Errno longer) const {
    std::string text = TRY(read_bytes(bound, longer));
    if (!base::utf8::is_valid(text))
        return std::unexpected(Errno::Invalid);
    return text;
}

Result<std::string> UserText::read_lossy(uint64_t bound, Errno longer) const {
    return base::utf8::lossy(TRY(read_bytes(bound, longer)));
}

Result<std::string> UserText::read_bytes(uint64_t bound, Errno longer) const {
    if (length > bound)
        return std::unexpected(longer);

    std::string text(length, '\0');
    TRY(UserIn<char>{address}.read_into(text));
    return text;
}

Result<void> UserBuffer::check() const {
    return reached(memory::user_range_accessible(address, length, true));
}

SysResult UserBuffer::write(base::Bytes bytes) const {
    const uint64_t count = std::min<uint64_t>(length, bytes.size());
    TRY(copy_to_user(address, bytes.first(count)));
    return count;
}

SysResult UserBuffer::write_whole(std::string_view text) const {
    if (length < text.size())
        return std::unexpected(Errno::OutOfRange);
    return write(base::as_bytes(text));
}

SysResult UserBuffer::offer(std::string_view text) const {
    TRY(write(base::as_bytes(text)));
    return text.size();
}

} // namespace kernel::syscall

#include "net/tcp/byte_queue.h"

#include <bit>

namespace net::tcp {

namespace {
constexpr size_t SMALLEST_RING = 2048;
}

bool ByteQueue::push(base::Bytes bytes) {
    if (bytes.empty())
        return true;
    if (size_ + bytes.size() > ring_.size() && !grow(size_ + bytes.size()))
        return false;

    const size_t start = (oldest_ + size_) % ring_.size();
    const size_t before_wrap = std::min(bytes.size(), ring_.size() - start);
    base::copy(ring_.span().subspan(start), bytes.first(before_wrap));
    base::copy(ring_.span(), bytes.subspan(before_wrap));
    size_ += bytes.size();
    return true;
}

std::vector<uint8_t> ByteQueue::peek(size_t offset, size_t length) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(length);
    for (const base::Bytes piece : pieces(offset, length))
        bytes.append_range(piece);
    return bytes;
}

void ByteQueue::drop(size_t count) {
    count = std::min(count, size_);
    size_ -= count;
    oldest_ = empty() ? 0 : (oldest_ + count) % ring_.size();
    if (empty() && account_.under_pressure()) {
        account_.give_back(ring_.size(), Use::InOrder);
        ring_ = {};
    }
}

// The part before the ring's end, and the part that has wrapped around.
std::array<base::Bytes, 2> ByteQueue::pieces(size_t offset, size_t length) const {
    if (length == 0)
        return {};

    const size_t start = (oldest_ + offset) % ring_.size();
    const size_t before_wrap = std::min(length, ring_.size() - start);
    return {ring_.span().subspan(start, before_wrap), ring_.span().first(length - before_wrap)};
}

// The ring doubles while the pool can spare it; past its share a connection grows only by what it needs.
bool ByteQueue::grow(size_t needed) {
    needed = std::max(needed, SMALLEST_RING);
    size_t size = std::bit_ceil(needed);
    if (!account_.take(size - ring_.size(), Use::InOrder)) {
        size = needed;
        if (!account_.take(size - ring_.size(), Use::InOrder))
            return false;
    }
    auto larger = base::Buffer<>::create(size);
    if (!larger) {
        account_.give_back(size - ring_.size(), Use::InOrder);
        return false;
    }

    const auto [first, second] = pieces(0, size_);
    base::copy(larger->span(), first);
    base::copy(larger->span().subspan(first.size()), second);
    ring_ = std::move(*larger);
    oldest_ = 0;
    return true;
}

} // namespace net::tcp

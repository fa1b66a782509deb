// A ring of bytes that takes its memory as it fills, from the account of its connection.
#pragma once

#include <array>
#include <vector>

#include "base/buffer.h"
#include "base/bytes.h"
#include "net/tcp/buffer_pool.h"

namespace net::tcp {

class ByteQueue {
public:
    explicit ByteQueue(BufferAccount& account) : account_(account) {}
    ByteQueue(const ByteQueue&) = delete;
    ~ByteQueue() { account_.give_back(ring_.size(), Use::InOrder); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // How many more bytes a push would take now: what the ring has free, and what the account can still spare.
    size_t room() const { return ring_.size() - size_ + account_.spare(); }

    // All of the bytes, or none when memory has run out.
    [[nodiscard]] bool push(base::Bytes bytes);

    // A copy of `length` queued bytes, from `offset` behind the oldest on.
    std::vector<uint8_t> peek(size_t offset, size_t length) const;

    // Forgets the oldest bytes, or all there are. An emptied ring goes back to the pool while memory is short.
    void drop(size_t count);

private:
    std::array<base::Bytes, 2> pieces(size_t offset, size_t length) const;
    bool grow(size_t needed);

    BufferAccount& account_;
    base::Buffer<> ring_;
    size_t oldest_ = 0;
    size_t size_ = 0;
};

} // namespace net::tcp

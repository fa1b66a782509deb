// Finds the connection that a segment belongs to by a hash of the addresses and ports that it carries, whatever the
// number of connections. The hash is keyed by a random number, so that a peer cannot choose ports that all fall into
// one bucket. Part of the engine, under the stack's lock.
#pragma once

#include <bit>
#include <optional>
#include <vector>

#include "net/address.h"
#include "net/tcp/types.h"

namespace net::tcp {

struct FourTuple {
    wire::Ipv4 remote;
    uint16_t remote_port;
    uint16_t local_port;

    bool operator==(const FourTuple&) const = default;
};

class ConnectionIndex {
public:
    explicit ConnectionIndex(uint64_t key) : key_(key | 1) {}

    std::optional<Id> find(const FourTuple& tuple) const {
        if (buckets_.empty())
            return std::nullopt;
        for (const auto& [held, id] : buckets_[bucket_of(tuple)]) {
            if (held == tuple)
                return id;
        }
        return std::nullopt;
    }

    // Of two connections with one tuple, the older one, which has the lower id, is found.
    void insert(const FourTuple& tuple, Id id) {
        if (size_ >= buckets_.size())
            rehash(std::max<size_t>(16, 2 * buckets_.size()));
        auto& bucket = buckets_[bucket_of(tuple)];
        for (auto& [held, holder] : bucket) {
            if (held == tuple) {
                holder = std::min(holder, id);
                return;
            }
        }
        bucket.emplace_back(tuple, id);
        ++size_;
    }

    // Only if that connection is the one found.
    void erase(const FourTuple& tuple, Id id) {
        if (buckets_.empty())
            return;
        auto& bucket = buckets_[bucket_of(tuple)];
        if (std::erase_if(bucket, [&](const auto& entry) { return entry.first == tuple && entry.second == id; }) > 0)
            --size_;
    }

    size_t size() const { return size_; }

private:
    using Bucket = std::vector<std::pair<FourTuple, Id>>;

    size_t bucket_of(const FourTuple& tuple) const {
        uint64_t mixed = (uint64_t{tuple.remote.number()} << 32 | uint32_t{tuple.remote_port} << 16 | tuple.local_port);
        mixed = (mixed ^ key_) * 0x9E37'79B9'7F4A'7C15;
        mixed ^= mixed >> 29;
        mixed *= key_;
        mixed ^= mixed >> 32;
        return mixed & (buckets_.size() - 1);
    }

    void rehash(size_t count) {
        std::vector<Bucket> old = std::exchange(buckets_, std::vector<Bucket>(std::bit_ceil(count)));
        for (const Bucket& bucket : old) {
            for (const auto& [tuple, id] : bucket)
                buckets_[bucket_of(tuple)].emplace_back(tuple, id);
        }
    }

    uint64_t key_;
    std::vector<Bucket> buckets_;
    size_t size_ = 0;
};

} // namespace net::tcp

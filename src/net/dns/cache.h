// The answers that the resolver remembers.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "net/dns/message.h"

namespace net::dns {

class Cache {
public:
    static constexpr size_t CAPACITY = 512;

    std::optional<Addresses> find(const std::string& name, uint64_t now) const {
        const auto entry = entries_.find(name);
        if (entry == entries_.end() || entry->second.expiry <= now)
            return std::nullopt;
        return entry->second.addresses;
    }

    // When it is full, the entry that would expire first makes room.
    void store(const std::string& name, const Answer& answer, uint64_t now) {
        if (entries_.size() >= CAPACITY && !entries_.contains(name))
            entries_.erase(
                std::ranges::min_element(entries_, {}, [](const auto& entry) { return entry.second.expiry; }));
        entries_[name] = {answer.addresses, now + std::clamp(answer.ttl, MIN_TTL, MAX_TTL) * uint64_t{1000}};
    }

private:
    static constexpr uint32_t MIN_TTL = 5;
    static constexpr uint32_t MAX_TTL = 3600;

    struct Entry {
        Addresses addresses;
        uint64_t expiry;
    };

    std::map<std::string, Entry> entries_;
};

} // namespace net::dns

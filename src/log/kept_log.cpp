#include "log/kept_log.h"

#include <algorithm>

inline namespace kovra_os {
namespace log {

void KeptLog::append_kernel(std::string_view text) {
    for (const char byte : text)
        bytes_[place_of(written_++)] = byte;
}

KeptLog::Share& KeptLog::share_of(uint32_t uid) {
    const auto own = std::ranges::find_if(shares_, [&](const Share& share) { return share.used && share.uid == uid; });
    if (own != shares_.end())
        return *own;
    // A new writer takes a free share, or, once more users have logged than there are shares, the one whose user
    // has been quiet the longest.
    Share& taken = *std::ranges::min_element(shares_, {}, [](const Share& share) {
        return share.used ? share.ring.last_order + 1 : 0;
    });
    taken = {};
    taken.uid = uid;
    taken.used = true;
    return taken;
}

template <size_t COUNT, size_t ROOM>
std::string KeptLog::push(Ring<COUNT, ROOM>& ring, std::string line) {
    Line& slot = ring.lines[ring.next];
    ring.next = (ring.next + 1) % COUNT;
    ring.last_order = ++apart_written_;
    slot.at = written_;
    slot.order = apart_written_;
    // A ring's first line makes room for all of them, so that what the log holds never changes with what it is told.
    if (slot.text.capacity() < ROOM) {
        for (Line& each : ring.lines)
            each.text.reserve(ROOM);
    }
    slot.text.assign(std::string_view{line}.substr(0, ROOM));
    return line; // for the caller to free, with the lock free again
}

std::string KeptLog::append_program(uint32_t uid, std::string line) {
    return push(share_of(uid).ring, std::move(line));
}

std::string KeptLog::append_record(std::string line) {
    return push(records_, std::move(line));
}

std::vector<uint8_t> KeptLog::copy() const {
    std::vector<uint8_t> kernel(bytes_.begin(), bytes_.begin() + std::min<uint64_t>(written_, bytes_.size()));
    const uint64_t first_recent = written_ > bytes_.size() ? written_ - RECENT_SIZE : KEPT_SIZE;
    if (written_ > bytes_.size())
        std::rotate(kernel.begin() + KEPT_SIZE, kernel.begin() + place_of(written_), kernel.end());

    std::vector<const Line*> lines;
    const auto take = [&](std::span<const Line> ring) {
        for (const Line& line : ring)
            if (!line.text.empty())
                lines.push_back(&line);
    };
    for (const Share& share : shares_)
        take(share.ring.lines);
    take(records_.lines);
    std::ranges::sort(lines, {}, [](const Line* line) { return line->order; });

    // A line goes where the kernel's text stood when it was logged; one logged in a stretch that has since been
    // pushed out goes where that stretch was.
    const auto index_of = [&](uint64_t at) -> size_t {
        if (at <= KEPT_SIZE)
            return std::min<uint64_t>(at, kernel.size());
        return KEPT_SIZE + (at > first_recent ? at - first_recent : 0);
    };
    std::vector<uint8_t> merged;
    size_t taken = 0;
    for (const Line* line : lines) {
        const size_t until = std::max(taken, index_of(line->at));
        merged.insert(merged.end(), kernel.begin() + taken, kernel.begin() + until);
        merged.insert(merged.end(), line->text.begin(), line->text.end());
        taken = until;
    }
    merged.insert(merged.end(), kernel.begin() + taken, kernel.end());
    return merged;
}

std::string_view KeptLog::tail(std::span<char> space) const {
    const size_t length = std::min<uint64_t>({space.size(), written_, RECENT_SIZE});
    for (size_t index = 0; index < length; ++index)
        space[index] = bytes_[place_of(written_ - length + index)];
    return {space.data(), length};
}

} // namespace log
} // namespace kovra_os

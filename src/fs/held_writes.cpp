#include "fs/held_writes.h"

#include <algorithm>
#include <vector>

#include "fs/block_cache.h"

namespace fs {
namespace {

// Of one write of the release, so that what it copies together stays small beside what is held.
constexpr size_t MAX_RUN_SECTORS = 2048;

} // namespace

bool HeldWrites::read(uint64_t sector, std::span<uint8_t> buffer) {
    if (buffer.size() % SECTOR_SIZE != 0)
        return false;
    const uint64_t end = sector + buffer.size() / SECTOR_SIZE;
    // The stretches between held sectors come from the disk, each in one read.
    uint64_t next = sector;
    const auto from_disk = [&](uint64_t until) {
        return until == next ||
               disk_->read(next, buffer.subspan((next - sector) * SECTOR_SIZE, (until - next) * SECTOR_SIZE));
    };
    for (auto held = held_.lower_bound(sector); held != held_.end() && held->first < end; ++held) {
        if (!from_disk(held->first))
            return false;
        std::ranges::copy(held->second.bytes,
                          buffer.begin() + static_cast<ptrdiff_t>((held->first - sector) * SECTOR_SIZE));
        next = held->first + 1;
    }
    return from_disk(end);
}

bool HeldWrites::hold(uint64_t sector, std::span<const uint8_t> bytes) {
    if (bytes.size() % SECTOR_SIZE != 0)
        return false;
    const auto memory_is_short = SHARED_CACHE.memory_is_short.load();
    for (uint64_t done = 0; done < bytes.size() / SECTOR_SIZE; ++done) {
        auto [held, added] = held_.try_emplace(sector + done);
        if (added && (held_.size() > limit_sectors_ || (memory_is_short && memory_is_short()))) {
            held_.erase(held);
            overflowed_ = true;
            return false;
        }
        held->second.step = step_;
        std::ranges::copy(bytes.subspan(done * SECTOR_SIZE, SECTOR_SIZE), held->second.bytes.begin());
    }
    return true;
}

bool HeldWrites::write(uint64_t sector, std::span<const uint8_t> bytes) {
    if (released_)
        return pass_on(sector, bytes, true);
    const bool held = hold(sector, bytes);
    ++step_;
    return held;
}

bool HeldWrites::write_unflushed(uint64_t sector, std::span<const uint8_t> bytes) {
    return released_ ? pass_on(sector, bytes, false) : hold(sector, bytes);
}

// A disk that has them under way at once keeps doing so for the mount that goes on with the repair.
bool HeldWrites::write_together(std::span<const storage::Piece> pieces) {
    if (!released_)
        return Device::write_together(pieces);
    for (const storage::Piece& piece : pieces)
        forget(piece.lba, piece.bytes.size());
    return disk_->write_together(pieces);
}

// What a release that failed left held is read from memory until it is written over.
void HeldWrites::forget(uint64_t sector, size_t bytes) {
    held_.erase(held_.lower_bound(sector), held_.lower_bound(sector + bytes / SECTOR_SIZE));
}

bool HeldWrites::pass_on(uint64_t sector, std::span<const uint8_t> bytes, bool flush) {
    forget(sector, bytes.size());
    return flush ? disk_->write(sector, bytes) : disk_->write_unflushed(sector, bytes);
}

Result<void> HeldWrites::release() {
    released_ = true;
    std::vector<std::pair<uint64_t, uint64_t>> order; // (step, sector)
    order.reserve(held_.size());
    for (const auto& [sector, held] : held_)
        order.emplace_back(held.step, sector);
    std::ranges::sort(order);

    std::vector<uint8_t> run;
    for (size_t first = 0; first < order.size();) {
        // Sectors that follow each other on the disk within one step go out in one write.
        size_t end = first + 1;
        while (end < order.size() && end - first < MAX_RUN_SECTORS && order[end].first == order[first].first &&
               order[end].second == order[end - 1].second + 1)
            ++end;
        run.clear();
        for (size_t each = first; each < end; ++each) {
            const auto& bytes = held_.at(order[each].second).bytes;
            run.insert(run.end(), bytes.begin(), bytes.end());
        }
        const bool ends_step = end == order.size() || order[end].first != order[first].first;
        if (!(ends_step ? disk_->write(order[first].second, run) : disk_->write_unflushed(order[first].second, run)))
            return std::unexpected(FsError::Io);
        for (size_t each = first; each < end; ++each)
            held_.erase(order[each].second);
        first = end;
    }
    return {};
}

} // namespace fs

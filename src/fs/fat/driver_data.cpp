// Clusters and file contents, for FAT32 and exFAT alike.
#include <bit>

#include "base/math.h"
#include "base/try.h"
#include "fs/fat/driver.h"

namespace fs::fat {
namespace {

constexpr size_t CACHED_SECTORS = 4096;
constexpr size_t READ_AHEAD_SECTORS = 8;
constexpr uint32_t FAT_ENTRIES_PER_SECTOR = SECTOR_SIZE / sizeof(Cluster);

} // namespace

Driver::Driver(std::shared_ptr<Device> device, const Geometry& geometry, BlockCache::Mirror fat_copies, Clock clock)
    : geometry_(geometry),
      cache_(std::move(device), {.block_size = SECTOR_SIZE,
                                 .block_count = geometry.cluster_position(geometry.end()) / SECTOR_SIZE,
                                 .capacity = CACHED_SECTORS,
                                 .read_ahead = READ_AHEAD_SECTORS,
                                 .mirror = fat_copies}),
      clock_(clock) {}

Capacity Driver::capacity() {
    uint64_t free_clusters = 0;
    const auto count = [&](Cluster) {
        ++free_clusters;
        return false;
    };

    // Piece by piece, because clusters whose state cannot be read just count as used.
    for (uint64_t first = 0; first < geometry_.end(); first += FAT_ENTRIES_PER_SECTOR) {
        const Cluster end = std::min<uint64_t>(first + FAT_ENTRIES_PER_SECTOR, geometry_.end());
        (void)scan_free(std::max<Cluster>(first, FIRST_CLUSTER), end, count);
    }
    return {geometry_.bytes_of(geometry_.cluster_count), geometry_.bytes_of(free_clusters)};
}

Result<const ClusterChain*> Driver::chain_of(Entry& entry) {
    if (!entry.chain)
        entry.chain = TRY(load_chain(entry));
    return &*entry.chain;
}

Result<ClusterChain> Driver::follow_fat(Cluster first) {
    // The marker jumps ahead at growing intervals; meeting it again means that the chain runs in a circle.
    Cluster marker = 0;
    ClusterChain chain;
    for (std::optional<Cluster> cluster = first; cluster; cluster = TRY(next_cluster(*cluster))) {
        if (!geometry_.contains(*cluster) || *cluster == marker || chain.size() == geometry_.cluster_count)
            return std::unexpected(FsError::Corrupt);

        TRY(chain.append(*cluster));
        if (std::has_single_bit(chain.size()))
            marker = *cluster;
    }
    return chain;
}

Result<void> Driver::for_each_link(const ClusterChain& chain, uint32_t end_mark,
                                   base::FunctionRef<Result<void>(Cluster, uint32_t)> link) {
    std::optional<Cluster> previous;
    for (const ClusterChain::Run& run : chain.runs()) {
        for (Cluster cluster = run.first; cluster != run.end(); previous = cluster++) {
            if (previous)
                TRY(link(*previous, cluster));
        }
    }
    return previous ? link(*previous, end_mark) : Result<void>{};
}

// Where on the volume byte `offset` of a chain lies.
Result<uint64_t> Driver::position_in(const ClusterChain& chain, uint64_t offset) const {
    const uint64_t index = offset / geometry_.cluster_bytes;
    if (index >= chain.size())
        return std::unexpected(FsError::Corrupt);
    return geometry_.cluster_position(chain.run_from(index).first) + offset % geometry_.cluster_bytes;
}

// Cuts a range of a chain's bytes into the pieces that lie together on the volume.
Result<void> Driver::for_each_extent(const ClusterChain& chain, uint64_t offset, uint64_t length, Transfer transfer) {
    for (uint64_t done = 0; done < length;) {
        const uint64_t position = TRY(position_in(chain, offset + done));
        const Cluster run_end = chain.run_from((offset + done) / geometry_.cluster_bytes).end();
        const uint64_t piece = std::min(length - done, geometry_.cluster_position(run_end) - position);
        TRY(transfer(position, done, piece));
        done += piece;
    }
    return {};
}

Result<void> Driver::read_chain_bytes(const ClusterChain& chain, uint64_t offset, base::MutableBytes buffer) {
    return for_each_extent(chain, offset, buffer.size(), [&](uint64_t position, uint64_t done, uint64_t length) {
        return cache_.read_data(position, buffer.subspan(done, length));
    });
}

Result<void> Driver::zero_chain_bytes(const ClusterChain& chain, uint64_t from, uint64_t to) {
    return for_each_extent(
        chain, from, base::saturating_sub(to, from),
        [&](uint64_t position, uint64_t, uint64_t length) { return cache_.zero_data(position, length); });
}

// Looks without taking, so a request that is too large changes nothing. The search wraps round the volume once.
Result<ClusterChain> Driver::find_free(uint64_t count, std::optional<Cluster> preferred) {
    if (count > geometry_.cluster_count)
        return std::unexpected(FsError::NoSpace);

    Cluster start = std::min(next_free_, geometry_.end());
    const auto start_there = [&](Cluster cluster) {
        start = cluster;
        return true;
    };
    if (preferred && geometry_.contains(*preferred))
        TRY(scan_free(*preferred, *preferred + 1, start_there));

    ClusterChain found;
    const auto take = [&](Cluster cluster) { return !found.append(cluster) || found.size() == count; };
    TRY(scan_free(start, geometry_.end(), take));
    if (found.size() < count)
        TRY(scan_free(FIRST_CLUSTER, start, take));
    if (found.size() < count)
        return std::unexpected(FsError::NoSpace);

    next_free_ = found.back() + 1;
    return found;
}

// Lengthens the chain to at least `cluster_count`. The caller changes the sizes and rewrites the entry.
Result<void> Driver::grow(Entry& entry, uint64_t cluster_count) {
    TRY(chain_of(entry));
    ClusterChain& chain = *entry.chain;
    if (chain.size() >= cluster_count)
        return {};

    const auto preferred = chain.empty() ? std::nullopt : std::optional{chain.back() + 1};
    const ClusterChain added = TRY(find_free(cluster_count - chain.size(), preferred));
    TRY(attach(entry.data, chain, added));
    for (const ClusterChain::Run& run : added.runs())
        TRY(chain.append(run.first, run.count));

    entry.data.first_cluster = chain.front();
    return {};
}

Result<void> Driver::free_all(Entry& entry) {
    return free_chain(entry.data, *TRY(chain_of(entry)));
}

Result<uint64_t> Driver::directory_bytes(Entry& directory) {
    return geometry_.bytes_of(TRY(chain_of(directory))->size());
}

Result<uint64_t> Driver::extend_directory(Entry& directory) {
    ++directories_grown_;
    const uint64_t old_bytes = TRY(directory_bytes(directory));
    const uint64_t cluster_count = old_bytes / geometry_.cluster_bytes + 1;
    if (geometry_.bytes_of(cluster_count) > geometry_.max_directory_bytes)
        return std::unexpected(FsError::NoSpace);
    TRY(grow(directory, cluster_count));
    TRY(zero_chain_bytes(*directory.chain, old_bytes, geometry_.bytes_of(cluster_count)));
    return geometry_.bytes_of(cluster_count);
}

Result<uint64_t> Driver::read(Entry& file, uint64_t offset, base::MutableBytes buffer) {
    if (file.is_directory())
        return std::unexpected(FsError::IsDirectory);
    if (offset >= file.data.size)
        return 0;

    const uint64_t total = std::min<uint64_t>(buffer.size(), file.data.size - offset);
    const uint64_t stored = std::min(total, base::saturating_sub(file.data.valid_size, offset));
    TRY(read_chain_bytes(*TRY(chain_of(file)), offset, buffer.first(stored)));
    std::ranges::fill(buffer.subspan(stored, total - stored), 0);
    return total;
}

void Driver::look_for_in_use_mark() {
    if (!copy_in_use().empty())
        return;
    if (const Result<bool> marked = in_use_mark())
        mark_.found(*marked);
}

// The mark is on the media before the first change of the mount is. Where it is there already, a cut or another
// system left it, and it stays for a check to take away.
Result<void> Driver::open_for_writing() {
    if (mark_.ours() || !copy_in_use().empty() || TRY(in_use_mark()))
        return {};
    TRY(cache_.transact([&] { return set_in_use_mark(true); }));
    mark_.set();
    return {};
}

Result<void> Driver::close() {
    TRY(flush());
    if (!mark_.ours())
        return {};
    TRY(cache_.transact([&] { return set_in_use_mark(false); }));
    mark_.cleared();
    return {};
}

// One operation on a file's contents. When it fails, the entry goes back to what the volume holds.
Result<void> Driver::change_file(Entry& file, base::FunctionRef<Result<void>()> change) {
    if (file.is_directory())
        return std::unexpected(FsError::IsDirectory);
    TRY(open_for_writing());

    const Allocation before = file.data;
    const Result<void> result = cache_.transact(change);
    if (!result) {
        file.data = before;
        file.chain.reset();
    }
    return result;
}

Result<uint64_t> Driver::write(Entry& file, uint64_t offset, base::Bytes bytes) {
    const auto store = [&](uint64_t position, uint64_t done, uint64_t length) {
        return cache_.write_data(position, bytes.subspan(done, length));
    };

    TRY(change_file(file, [&]() -> Result<void> {
        if (!storage::fits(offset, bytes.size(), geometry_.max_file_size))
            return std::unexpected(FsError::NoSpace);
        if (geometry_.bytes_of(TRY(chain_of(file))->size()) < file.data.size)
            return std::unexpected(FsError::Corrupt);

        const uint64_t end = offset + bytes.size();
        TRY(grow(file, base::div_ceil(end, geometry_.cluster_bytes)));
        TRY(zero_chain_bytes(*file.chain, std::min(file.data.valid_size, file.data.size), offset));
        TRY(for_each_extent(*file.chain, offset, bytes.size(), store));

        file.data.size = std::max(file.data.size, end);
        file.data.valid_size = std::max(file.data.valid_size, end);
        return update_entry(file);
    }));
    return bytes.size();
}

Result<void> Driver::truncate(Entry& file) {
    return change_file(file, [&]() -> Result<void> {
        // The entry goes to the disk first: a power cut in between then only leaks clusters.
        Entry old = file;
        file.data = {};
        file.chain.reset();
        TRY(update_entry(file));
        return free_all(old);
    });
}

} // namespace fs::fat

// What the checker examines on exFAT alone: the allocation bitmap, which says what is in use whatever the FAT holds;
// the up-case table; the entry sets of every directory, with their counts, names, hashes, lengths and checksums; and
// the boot sector's dirty flag and share of clusters in use.
//
// A set is kept wherever it can be: a wrong count, length, hash or checksum is rewritten from what the set holds, and
// only a set without a stream or a name is deleted. Slots that belong to no set are deleted.
#include "fs/fat/check.h"

#include <algorithm>
#include <bit>

#include "base/math.h"
#include "base/utf8.h"
#include "fs/exfat/exfat.h"
#include "fs/exfat/layout.h"
#include "storage/partition_format.h"

namespace fs::exfat {
namespace {

using fat::Check;
using fat::Cluster;
using fat::Slot;

constexpr size_t FILE_SLOT = 0;
constexpr size_t STREAM_SLOT = 1;
constexpr size_t FIRST_NAME_SLOT = 2;

// Every up-case table that a formatter writes gives at least the units of ASCII.
constexpr size_t MIN_UPCASE_UNITS = 0x80;

// Runs of clusters that are mended together, so that the list of them stays small however damaged the bitmap is.
constexpr size_t RUNS_AT_ONCE = 1024;

uint32_t table_checksum(uint32_t sum, base::Bytes bytes) {
    for (const uint8_t byte : bytes)
        sum = std::rotr(sum, 1) + byte;
    return sum;
}

// Whether two boot sectors describe the same volume, as far as the driver reads them.
bool same_volume(base::Bytes first, base::Bytes second) {
    using namespace boot_sector;
    const auto same = [&](size_t from, size_t to) {
        return std::ranges::equal(first.subspan(from, to - from), second.subspan(from, to - from));
    };
    return same(NAME_OFFSET, NAME_OFFSET + NAME.size()) && same(FAT_OFFSET.offset, FAT_OFFSET.offset + 4) &&
           same(CLUSTER_HEAP_OFFSET.offset, ROOT_CLUSTER.offset + 4) &&
           same(BYTES_PER_SECTOR_SHIFT.offset, SECTORS_PER_CLUSTER_SHIFT.offset + 1);
}

// How many units a stored up-case table gives, and where it has given all 65536 of them, or its length if it never
// does.
struct UpcaseExtent {
    size_t units;
    uint64_t end;
};

UpcaseExtent upcase_extent(base::Bytes stored) {
    base::Reader values{stored};
    size_t unit = 0;
    while (unit < upcase_slot::UNITS && values.remaining() >= sizeof(uint16_t)) {
        const uint16_t value = *values.le<uint16_t>();
        if (const auto skipped = value == upcase_slot::SKIP ? values.le<uint16_t>() : std::nullopt)
            unit += *skipped;
        else
            ++unit;
    }
    return {std::min(unit, upcase_slot::UNITS), stored.size() - values.remaining()};
}

uint64_t upcase_end(base::Bytes stored) {
    return upcase_extent(stored).end;
}

std::u16string units_of(std::span<const Slot> names) {
    std::u16string units;
    for (const Slot& slot : names)
        units += read_units(slot, name_slot::UNITS);
    return units;
}

std::string text_of(std::u16string_view units) {
    return base::utf8::from_utf16(units);
}

} // namespace

Result<Exfat::Link> Exfat::link_after(Cluster cluster) {
    const auto value =
        base::load_le<uint32_t>(TRY(cache_.read_at(geometry_.fat_entry_position(cluster), sizeof(Cluster))));
    if (geometry_.contains(value))
        return Link{Link::Kind::Next, value};
    switch (value) {
    case FAT_END_OF_CHAIN: return Link{Link::Kind::End, value};
    case FAT_FREE: return Link{Link::Kind::Free, value};
    case FAT_BAD: return Link{Link::Kind::Bad, value};
    default: return Link{Link::Kind::Invalid, value};
    }
}

// The bitmap, not the FAT, says what is used.
Result<void> Exfat::scan_used(Cluster from, Cluster to, Visitor<Cluster> visit) {
    return scan_bits(from, to, true, visit);
}

Result<void> Exfat::check_volume(Check& check) {
    doubtful_sets_.clear();
    named_first_clusters_.reset();
    TRY(check_boot_region(check));
    TRY(check_upcase(check));
    return check_bitmap_slot(check);
}

// A boot region whose checksum fails is taken from its copy when that one is sound and describes the same volume;
// otherwise its checksum is written anew, as the volume was mounted from it.
Result<void> Exfat::check_boot_region(Check& check) {
    const size_t sector_bytes = size_t{1} << sector_shift_;
    const size_t region_bytes = boot_sector::REGION_SECTORS * sector_bytes;
    std::vector<uint8_t> both(2 * region_bytes);
    for (size_t block = 0; block < both.size() / SECTOR_SIZE; ++block)
        base::copy(std::span{both}.subspan(block * SECTOR_SIZE, SECTOR_SIZE), TRY(cache_.read(block)));
    const base::Bytes main = std::span{both}.first(region_bytes);
    const base::Bytes copy = std::span{both}.subspan(region_bytes);
    if (!boot_from_copy_ && checksum_holds(main, sector_bytes))
        return {};

    const bool named = base::as_text(main).substr(boot_sector::NAME_OFFSET).starts_with(boot_sector::NAME) &&
                       storage::BOOT_SIGNATURE.get(main) == storage::BOOT_SIGNATURE_VALUE;
    // The volume was mounted by a sound copy where the first region is not sound.
    const bool from_copy = boot_from_copy_ || (checksum_holds(copy, sector_bytes) && same_volume(main, copy));
    std::vector<uint8_t> mended{from_copy ? copy.begin() : main.begin(), from_copy ? copy.end() : main.end()};
    // Every volume of this format has revision 1.
    if (!from_copy && boot_sector::REVISION.get(mended) >> 8 != boot_sector::MAJOR_REVISION)
        boot_sector::REVISION.set(mended, boot_sector::MAJOR_REVISION << 8);
    // What may change without the checksum stays as this region has it.
    for (const size_t offset :
         {boot_sector::VOLUME_FLAGS.offset, boot_sector::VOLUME_FLAGS.offset + 1, boot_sector::PERCENT_IN_USE.offset})
        mended[offset] = main[offset];
    const uint32_t sum = boot_checksum(mended, sector_bytes);
    for (size_t offset = boot_sector::CHECKSUMMED_SECTORS * sector_bytes; offset < region_bytes; offset += sizeof sum)
        base::store_le<uint32_t>(mended, offset, sum);

    TRY(check.mend(
        [&]() -> Result<void> {
            for (size_t block = 0; block < region_bytes / SECTOR_SIZE; ++block) {
                const auto bytes = std::span{mended}.subspan(block * SECTOR_SIZE, SECTOR_SIZE);
                if (!std::ranges::equal(bytes, main.subspan(block * SECTOR_SIZE, SECTOR_SIZE)))
                    base::copy(TRY(cache_.modify(block)), bytes);
            }
            return {};
        },
        "önyükleme bölgesinin {}; {}", named ? "sağlama toplamı hatalı" : "imzası bozuk",
        from_copy ? "yedeğinden alındı" : "yeniden hesaplandı"));
    if (check.repairing())
        boot_from_copy_ = false;
    return {};
}

// The bitmap must have a bit for every cluster, and its own clusters are in use. One whose first cluster is damaged is
// found where formatters put it, known by the bits of its own clusters, the up-case table's and the root's.
Result<void> Exfat::check_bitmap_slot(Check& check) {
    const Slot slot = TRY(read_slot(*bitmap_slot_));
    const Cluster stored_first = FIRST_CLUSTER.get(slot);
    const uint64_t stored = DATA_LENGTH.get(slot);
    const uint64_t clusters = base::div_ceil(bitmap_bytes(), geometry_.cluster_bytes);

    // Where the whole bitmap fits without lying on the up-case table or the root.
    const auto place = [&](Cluster first) -> Result<std::optional<fat::ClusterChain>> {
        if (!geometry_.contains(first))
            return std::nullopt;
        fat::ClusterChain placed = TRY(table_clusters(first, bitmap_bytes()));
        if (placed.size() < clusters || (geometry_.root_cluster >= first && geometry_.root_cluster < placed.back() + 1))
            return std::nullopt;
        for (Cluster cluster = first; cluster <= placed.back(); ++cluster) {
            if (check.claimed(cluster))
                return std::nullopt;
        }
        return placed;
    };
    const auto marks_itself = [&](const fat::ClusterChain& placed) -> Result<bool> {
        const auto marked = [&](Cluster cluster) -> Result<bool> {
            uint8_t byte = 0;
            TRY(read_chain_bytes(placed, (cluster - fat::FIRST_CLUSTER) / 8, std::span{&byte, 1}));
            return (byte >> (cluster - fat::FIRST_CLUSTER) % 8 & 1) != 0;
        };
        for (const fat::ClusterChain* chain : std::array<const fat::ClusterChain*, 2>{&placed, &upcase_clusters_}) {
            for (const fat::ClusterChain::Run& run : chain->runs()) {
                for (Cluster cluster = run.first; cluster < run.end(); ++cluster) {
                    if (!TRY(marked(cluster)))
                        return false;
                }
            }
        }
        return marked(geometry_.root_cluster);
    };

    std::optional<fat::ClusterChain> placed = TRY(place(stored_first));
    Cluster first = stored_first;
    if (!placed || !TRY(marks_itself(*placed))) {
        const Cluster before_upcase =
            upcase_clusters_.empty() ? 0 : static_cast<Cluster>(upcase_clusters_.front() - clusters);
        for (const Cluster candidate : {fat::FIRST_CLUSTER, before_upcase}) {
            std::optional<fat::ClusterChain> other = candidate == stored_first ? std::nullopt : TRY(place(candidate));
            if (other && TRY(marks_itself(*other))) {
                first = candidate;
                placed = std::move(other);
                break;
            }
        }
    }

    if (!placed) {
        check.problem("bit eşlemi {} küme için birimde yer yok", geometry_.cluster_count);
    } else if (first != stored_first || stored < bitmap_bytes() || stored > geometry_.bytes_of(placed->size())) {
        const auto rewrite = [&]() -> Result<void> {
            const base::MutableBytes bytes = TRY(cache_.modify_at(*bitmap_slot_, fat::SLOT_SIZE));
            FIRST_CLUSTER.set(bytes, first);
            DATA_LENGTH.set(bytes, bitmap_bytes());
            return {};
        };
        if (first != stored_first)
            TRY(check.mend(rewrite, "bit eşleminin ilk kümesi {} (olması gereken {})", stored_first, first));
        else
            TRY(check.mend(rewrite, "bit eşleminin uzunluğu {} (olması gereken {})", stored, bitmap_bytes()));
        if (check.repairing()) {
            bitmap_ = *placed;
            set_bitmap_length(bitmap_bytes());
        }
    }

    for (const fat::ClusterChain::Run& run : bitmap_.runs()) {
        for (Cluster cluster = run.first; cluster < run.end(); ++cluster) {
            if (!check.claim(cluster))
                check.problem("küme {}: bit eşlemi büyük harf tablosu ile aynı yerde", cluster);
        }
    }
    return check_table_links(check, bitmap_, "bit eşleminin");
}

// A table whose slot has lost its type is known by its checksum. Answers whether there is one.
Result<bool> Exfat::find_upcase(Check& check) {
    std::optional<uint64_t> found;
    std::vector<uint8_t> table;
    TRY(scan_root_slots([&](uint64_t position, const Slot& slot) -> Result<bool> {
        const uint64_t length = DATA_LENGTH.get(slot);
        const bool known = slot.front() == type::FILE_ENTRY || slot.front() == type::STREAM ||
                           slot.front() == type::NAME || slot.front() == type::BITMAP || slot.front() == type::LABEL;
        if (known || length == 0 || length > upcase_slot::MAX_BYTES || !geometry_.contains(FIRST_CLUSTER.get(slot)))
            return false;
        const fat::ClusterChain clusters = TRY(table_clusters(FIRST_CLUSTER.get(slot), length));
        if (geometry_.bytes_of(clusters.size()) < length)
            return false;
        table.resize(length);
        TRY(read_chain_bytes(clusters, 0, table));
        if (table_checksum(0, table) == upcase_slot::TABLE_CHECKSUM.get(slot))
            found = position;
        return found.has_value();
    }));
    if (!found)
        return false;

    const uint8_t kind = TRY(read_slot(*found)).front();
    // Until it is mended the volume has no table, and a look that only reports must leave it so.
    if (check.repairing()) {
        upcase_slot_ = found;
        upcase_ = decompress_upcase(table);
    }
    TRY(check.mend(
        [&]() -> Result<void> {
            TRY(cache_.modify_at(*found, fat::SLOT_SIZE)).front() = type::UPCASE_TABLE;
            return {};
        },
        "büyük harf tablosunun kaydı bozuk (tür {:02x})", kind));
    return true;
}

// The FAT repeats that the clusters follow each other.
Result<void> Exfat::check_table_links(Check& check, const fat::ClusterChain& clusters, std::string_view what) {
    bool linked = true;
    for (Cluster cluster = clusters.front(); cluster <= clusters.back() && linked; ++cluster) {
        const Link link = TRY(link_after(cluster));
        linked = cluster == clusters.back() ? link.kind == Link::Kind::End
                                            : link.kind == Link::Kind::Next && link.value == cluster + 1;
    }
    if (linked)
        return {};
    return check.mend(
        [&] {
            return for_each_link(clusters, FAT_END_OF_CHAIN,
                                 [&](Cluster cluster, uint32_t next) { return fat_set(cluster, next); });
        },
        "{} FAT zinciri bozuk", what);
}

// Names are compared through the table, so a damaged one is taken as it stands and only its checksum is mended.
Result<void> Exfat::check_upcase(Check& check) {
    upcase_clusters_ = {};
    if (!upcase_slot_ && TRY(find_upcase(check)) && !check.repairing())
        return {};
    if (!upcase_slot_) {
        check.problem("büyük harf tablosu yok");
        return {};
    }

    // The first cluster, the length or the checksum may be damaged. A length whose bytes give the stored checksum
    // is the right one, from the stored first cluster or else from where a formatter puts the table, after the
    // bitmap. Failing that, the table ends where it has given every unit, or where the stored length says if that
    // is before.
    const Slot slot = TRY(read_slot(*upcase_slot_));
    const Cluster stored_first = FIRST_CLUSTER.get(slot);
    const uint64_t stored_length = DATA_LENGTH.get(slot);
    const uint32_t stored_sum = upcase_slot::TABLE_CHECKSUM.get(slot);
    const auto read_table = [&](Cluster first, std::vector<uint8_t>& table) -> Result<std::optional<uint64_t>> {
        table.clear();
        if (!geometry_.contains(first))
            return std::nullopt;
        const fat::ClusterChain room = TRY(table_clusters(first, upcase_slot::MAX_BYTES));
        table.resize(std::min(geometry_.bytes_of(room.size()), upcase_slot::MAX_BYTES));
        TRY(read_chain_bytes(room, 0, table));
        // A sum that happens to match a few bytes, as a damaged checksum of 0 or 1 does, says nothing: a length
        // other than the stored one counts only where it is whole units and gives at least those of ASCII.
        const auto plausible = [&](uint64_t length) {
            return length == stored_length ||
                   (length % sizeof(char16_t) == 0 &&
                    upcase_extent(std::span{table}.first(length)).units >= MIN_UPCASE_UNITS);
        };
        std::optional<uint64_t> matching;
        uint32_t sum = 0;
        for (uint64_t length = 0; length <= table.size(); ++length) {
            if (sum == stored_sum && length != 0 && (!matching || length == stored_length) && plausible(length))
                matching = length;
            if (length < table.size())
                sum = table_checksum(sum, std::span{table}.subspan(length, 1));
        }
        return matching;
    };

    Cluster first = stored_first;
    std::vector<uint8_t> table;
    std::optional<uint64_t> matching = TRY(read_table(first, table));
    // Nor does a table with no checksum to go by take the root directory's first cluster.
    const auto holds_root = [&](Cluster from) {
        return geometry_.root_cluster >= from &&
               geometry_.root_cluster - from < base::div_ceil(stored_length, geometry_.cluster_bytes);
    };
    if (const Cluster after_bitmap = bitmap_.back() + 1;
        !matching && after_bitmap != first && geometry_.contains(after_bitmap)) {
        std::vector<uint8_t> other;
        const std::optional<uint64_t> found = TRY(read_table(after_bitmap, other));
        if (found || (holds_root(first) && !holds_root(after_bitmap))) {
            first = after_bitmap;
            table = std::move(other);
            matching = found;
        }
    }
    if (!geometry_.contains(first)) {
        check.problem("büyük harf tablosunun ilk kümesi {} geçersiz", first);
        return {};
    }
    const uint64_t length = matching ? *matching : std::min(stored_length, upcase_end(table));

    const fat::ClusterChain clusters = TRY(table_clusters(first, length));
    for (const fat::ClusterChain::Run& run : clusters.runs()) {
        for (Cluster cluster = run.first; cluster < run.end(); ++cluster)
            check.claim(cluster);
    }
    upcase_clusters_ = clusters;
    TRY(check_table_links(check, clusters, "büyük harf tablosunun"));
    if (first == stored_first && length == stored_length && matching)
        return {};

    // Names are compared through the table as it now reads.
    const base::Bytes kept = std::span{table}.first(length);
    upcase_ = decompress_upcase(kept);
    const auto rewrite = [&]() -> Result<void> {
        const base::MutableBytes bytes = TRY(cache_.modify_at(*upcase_slot_, fat::SLOT_SIZE));
        FIRST_CLUSTER.set(bytes, first);
        DATA_LENGTH.set(bytes, length);
        upcase_slot::TABLE_CHECKSUM.set(bytes, table_checksum(0, kept));
        return {};
    };
    if (first != stored_first)
        return check.mend(rewrite, "büyük harf tablosunun ilk kümesi {} (olması gereken {})", stored_first, first);
    if (length != stored_length)
        return check.mend(rewrite, "büyük harf tablosunun uzunluğu {} (olması gereken {})", stored_length, length);
    return check.mend(rewrite, "büyük harf tablosunun sağlama toplamı hatalı");
}

// Whether a cluster reads as the start of a directory: every slot in use up to the end is one of a set.
Result<bool> Exfat::holds_entries(Cluster cluster) {
    for (uint64_t offset = 0; offset < geometry_.cluster_bytes; offset += fat::SLOT_SIZE) {
        const uint8_t kind = TRY(read_slot(geometry_.cluster_position(cluster) + offset)).front();
        if (kind == fat::END_OF_DIRECTORY)
            break;
        if (!is_deleted(kind) && kind != type::FILE_ENTRY && kind != type::STREAM && kind != type::NAME)
            return false;
    }
    return true;
}

Result<void> Exfat::check_directory(Check& check, Entry& directory, const Entry&, const fat::WalkPath& path) {
    const auto delete_slot = [this](uint64_t position) {
        return [this, position]() -> Result<void> {
            uint8_t& first_byte = TRY(cache_.modify_at(position, fat::SLOT_SIZE)).front();
            first_byte = as_deleted(first_byte);
            return {};
        };
    };
    const uint64_t slot_count = TRY(directory_bytes(directory)) / fat::SLOT_SIZE;
    for (uint64_t index = 0; index < slot_count;) {
        const uint64_t position = TRY(slot_location(directory, index));
        const Slot slot = TRY(read_slot(position));
        const uint8_t kind = slot.front();
        if (kind == fat::END_OF_DIRECTORY)
            break;
        if (is_deleted(kind)) {
            ++index;
            continue;
        }
        if (kind == type::FILE_ENTRY) {
            index += TRY(check_set(check, directory, path, index, slot_count));
            continue;
        }

        ++index;
        // The bitmap and the up-case table that the volume uses, and on a volume of two FATs the second bitmap;
        // another slot of either kind, which other systems may take for the one in use, is damage.
        if (directory.is_root() && (kind == type::BITMAP || kind == type::UPCASE_TABLE)) {
            const bool second_bitmap = kind == type::BITMAP &&
                                       (bitmap_slot::FLAGS.get(slot) & bitmap_slot::SECOND_BITMAP) &&
                                       boot_sector::FAT_COUNT.get(TRY(cache_.read(0))) == 2;
            if (position == (kind == type::BITMAP ? bitmap_slot_ : upcase_slot_) || second_bitmap)
                continue;
            TRY(check.mend(delete_slot(position), "dizin '/', kayıt {}: fazladan {} kaydı, silindi", index - 1,
                           kind == type::BITMAP ? "bit eşlemi" : "büyük harf tablosu"));
            continue;
        }
        if (directory.is_root() && kind == type::LABEL) {
            const uint8_t length = label_slot::LENGTH.get(slot);
            if (length <= label_slot::MAX_UNITS)
                continue;
            TRY(check.mend(
                [&]() -> Result<void> {
                    label_slot::LENGTH.set(TRY(cache_.modify_at(position, fat::SLOT_SIZE)), label_slot::MAX_UNITS);
                    return {};
                },
                "birim adı {} karakter (en çok {})", length, label_slot::MAX_UNITS));
            continue;
        }

        // A slot of a kind that has no place here, or the rest of a set whose first slot is gone.
        TRY(check.mend(delete_slot(position), "dizin '{}', kayıt {}: tür {:02x} burada geçersiz, silindi", path,
                       index - 1, kind));
    }
    if (check.repairing())
        names_.clear();
    return {};
}

Result<bool> Exfat::marked_used(Cluster cluster) {
    bool used = false;
    TRY(scan_bits(cluster, cluster + 1, true, [&](Cluster) { return used = true; }));
    return used;
}

// Whether an allocation marked contiguous is a chain in the FAT instead: the FAT links `count` clusters from `first`,
// not all of them each to the next, and ends there; all of them are in use, and a directory's hold entries. Clusters
// that follow each other say nothing, since a FAT may link contiguous clusters too.
Result<bool> Exfat::chained_instead(Cluster first, uint64_t count, bool directory) {
    bool contiguous = true;
    Cluster cluster = first;
    for (uint64_t index = 0; index < count; ++index) {
        if (!TRY(marked_used(cluster)) || (directory && !TRY(holds_entries(cluster))))
            return false;
        const Link link = TRY(link_after(cluster));
        if (index + 1 == count)
            return link.kind == Link::Kind::End && !contiguous;
        if (link.kind != Link::Kind::Next)
            return false;
        contiguous = contiguous && link.value == cluster + 1;
        cluster = link.value;
    }
    return false;
}

// Whether an allocation of more than one cluster marked as a chain is contiguous instead: the `count` clusters from
// `first` lie in the heap, are all in use, a directory's holding entries, and the FAT holds nothing for any of them,
// as for the clusters of every contiguous allocation that this system writes. A chain whose first link alone is lost
// does not look so, since the clusters after it are others' and linked; nor does a chain whose links were all lost
// together, as where a sector of the FAT was, since the clusters after it hold the start of other entries.
Result<bool> Exfat::contiguous_instead(Cluster first, uint64_t count, bool directory) {
    if (count < 2 || count > geometry_.end() - first)
        return false;
    for (Cluster cluster = first; cluster < first + count; ++cluster) {
        if (TRY(link_after(cluster)).kind != Link::Kind::Free || !TRY(marked_used(cluster)) ||
            (directory && !TRY(holds_entries(cluster))))
            return false;
    }
    const std::set<Cluster>& named = *TRY(named_first_clusters());
    const auto after = named.upper_bound(first);
    return after == named.end() || *after >= first + count;
}

// Each directory is entered once, by its first cluster, and what a damaged one does not give up is left out.
Result<const std::set<Cluster>*> Exfat::named_first_clusters() {
    if (named_first_clusters_)
        return &*named_first_clusters_;
    std::set<Cluster>& named = named_first_clusters_.emplace();
    std::vector<Entry> pending{root()};
    while (!pending.empty()) {
        Entry directory = std::move(pending.back());
        pending.pop_back();
        std::ignore = scan(directory, 0, [&](Entry& entry) {
            const Cluster cluster = entry.data.first_cluster;
            if (geometry_.contains(cluster) && named.insert(cluster).second && entry.is_directory())
                pending.push_back(entry);
            return false;
        });
    }
    return &named;
}

// Checks the set whose file slot has this index, and returns how many slots it keeps. Slots after those that look as
// if they belonged to it are left to the caller, which deletes them.
Result<uint64_t> Exfat::check_set(Check& check, Entry& directory, const fat::WalkPath& path, uint64_t index,
                                  uint64_t slot_count) {
    std::vector<uint64_t> positions;
    std::vector<Slot> set;
    const auto take = [&]() -> Result<void> {
        positions.push_back(TRY(slot_location(directory, index + set.size())));
        set.push_back(TRY(read_slot(positions.back())));
        return {};
    };
    const auto delete_set = [&]() -> Result<void> {
        for (const uint64_t position : positions) {
            uint8_t& first_byte = TRY(cache_.modify_at(position, fat::SLOT_SIZE)).front();
            first_byte = as_deleted(first_byte);
        }
        return {};
    };

    TRY(take());
    const uint8_t stored_count = file_slot::SECONDARY_COUNT.get(set[FILE_SLOT]);
    if (index + 1 < slot_count)
        TRY(take());
    if (set.size() <= STREAM_SLOT || set[STREAM_SLOT].front() != type::STREAM) {
        positions.resize(1);
        TRY(check.mend(delete_set, "dizin '{}', kayıt {}: akış kaydı yok, silindi", path, index));
        return 1;
    }
    while (set.size() < FIRST_NAME_SLOT + name_slot::MAX_SLOTS && index + set.size() < slot_count) {
        TRY(take());
        if (set.back().front() != type::NAME) {
            set.pop_back();
            positions.pop_back();
            break;
        }
    }

    // A set whose checksum fails has been changed since it was written, and what it says of its clusters yields to
    // the sets that are sound.
    const bool doubtful = stored_count + size_t{1} > set.size() ||
                          file_slot::SET_CHECKSUM.get(set[FILE_SLOT]) !=
                              set_checksum(std::span{set}.first(stored_count + size_t{1}));
    if (doubtful)
        doubtful_sets_.insert(positions.front());

    // The name ends where its length says, or else at its first null unit; the name hash tells which is meant.
    Slot& stream = set[STREAM_SLOT];
    const std::u16string units = units_of(std::span{set}.subspan(FIRST_NAME_SLOT));
    const size_t stored_length = stream_slot::NAME_LENGTH.get(stream);
    const size_t up_to_null = std::min(units.find(u'\0'), std::min(units.size(), name_slot::MAX_NAME_UNITS));
    const uint16_t stored_hash = stream_slot::NAME_HASH.get(stream);
    const bool length_fits = stored_length >= 1 && stored_length <= up_to_null;
    const auto hash_matches = [&](size_t length) {
        return name_hash(std::u16string_view{units}.substr(0, length)) == stored_hash;
    };
    size_t length = length_fits ? stored_length : up_to_null;
    if (up_to_null != 0 && !(length_fits && hash_matches(stored_length)) && hash_matches(up_to_null))
        length = up_to_null;
    if (length == 0) {
        TRY(check.mend(delete_set, "dizin '{}', kayıt {}: adı yok, silindi", path, index));
        return positions.size();
    }

    const size_t name_slots = base::div_ceil(length, name_slot::UNITS);
    set.resize(FIRST_NAME_SLOT + name_slots);
    positions.resize(set.size());
    std::u16string name = units.substr(0, length);
    const fat::WalkPath shown = path.with(text_of(name));
    const uint32_t problems_before = check.report().problems;

    if (file_slot::SECONDARY_COUNT.get(set[FILE_SLOT]) != set.size() - 1) {
        check.problem("'{}': ikincil kayıt sayısı {} (olması gereken {})", shown, stored_count, set.size() - 1);
        file_slot::SECONDARY_COUNT.set(set[FILE_SLOT], set.size() - 1);
    }
    const bool padded =
        units.substr(length, name_slots * name_slot::UNITS - length).find_first_not_of(u'\0') == std::u16string::npos;
    bool renamed = stored_length != length || !padded;
    if (stored_length != length)
        check.problem("'{}': ad uzunluğu {} (olması gereken {})", shown, stored_length, length);
    else if (!padded)
        check.problem("'{}': ad kayıtlarında addan sonra artık karakterler var", shown);
    stream_slot::NAME_LENGTH.set(stream, length);
    // "." and ".." are no names of entries.
    if (name == u"." || name == u"..") {
        name.assign(name.size(), u'_');
        check.problem("'{}' geçersiz ad, '{}' yapıldı", shown, text_of(name));
        renamed = true;
    }
    for (size_t unit = 0; unit < name_slots * name_slot::UNITS; ++unit) {
        base::store_le<uint16_t>(set[FIRST_NAME_SLOT + unit / name_slot::UNITS],
                                 UNITS_OFFSET + unit % name_slot::UNITS * sizeof(char16_t),
                                 unit < length ? name[unit] : 0);
    }
    // Without a table of its own the volume's hashes cannot be told right from wrong.
    if (upcase_slot_ && stored_hash != name_hash(name)) {
        if (!renamed)
            check.problem("'{}': ad özeti hatalı", shown);
        stream_slot::NAME_HASH.set(stream, name_hash(name));
    }

    // Lengths, and where the clusters lie.
    uint16_t attributes = file_slot::ATTRIBUTES.get(set[FILE_SLOT]);
    uint64_t size = DATA_LENGTH.get(stream);
    uint64_t valid = stream_slot::VALID_DATA_LENGTH.get(stream);
    Cluster first = FIRST_CLUSTER.get(stream);
    uint8_t flags = stream_slot::FLAGS.get(stream);
    if (attributes & fat::attribute::DIRECTORY) {
        if (!geometry_.contains(first)) {
            TRY(check.mend(delete_set, "'{}': kümesi olmayan dizin, silindi", shown));
            return positions.size();
        }
        // A length that is no whole number of clusters, or slots in doubt, may be the only sign that a file has been
        // taken for a directory, or that the directory's first cluster is another's; its contents tell.
        if ((size % geometry_.cluster_bytes != 0 || doubtful) && !TRY(holds_entries(first))) {
            check.problem("'{}': dizin işaretli ama içeriği kayıt değil; dosya yapıldı", shown);
            attributes &= ~fat::attribute::DIRECTORY;
        }
    }
    const bool directory_entry = attributes & fat::attribute::DIRECTORY;
    if (valid > size && !directory_entry) {
        check.problem("'{}': geçerli uzunluk {}, boyut {}", shown, valid, size);
        valid = size;
    }
    if (!geometry_.contains(first) && (first != 0 || size != 0 || valid != 0)) {
        check.problem("'{}': boyut {} ama geçerli kümesi yok ({})", shown, size, first);
        first = 0;
        size = valid = 0;
    }
    if (first == 0 && (flags & stream_slot::NO_FAT_CHAIN)) {
        if (check.report().problems == problems_before)
            check.problem("'{}': kümesi yok ama bitişik işaretli", shown);
        flags &= ~stream_slot::NO_FAT_CHAIN;
    }
    if (first != 0) {
        // The flag that tells contiguous clusters from a chain is taken as it stands unless the volume bears out the
        // other reading, and not this one.
        const uint64_t count = std::max<uint64_t>(base::div_ceil(size, geometry_.cluster_bytes), 1);
        if ((flags & stream_slot::NO_FAT_CHAIN) && TRY(chained_instead(first, count, directory_entry))) {
            check.problem("'{}': bitişik işaretli ama kümeleri FAT zincirinde", shown);
            flags &= ~stream_slot::NO_FAT_CHAIN;
        } else if (!(flags & stream_slot::NO_FAT_CHAIN) && TRY(contiguous_instead(first, count, directory_entry))) {
            check.problem("'{}': kümeleri bitişik ama FAT zinciri yok", shown);
            flags |= stream_slot::NO_FAT_CHAIN;
        }
    }
    if ((flags & stream_slot::NO_FAT_CHAIN) && first != 0) {
        // Contiguous clusters must lie inside the heap.
        const uint64_t room = geometry_.bytes_of(geometry_.end() - first);
        if (std::max(size, valid) > room) {
            check.problem("'{}': bitişik {} bayt birimin sonunu aşıyor", shown, std::max(size, valid));
            size = std::min(size, room);
            valid = std::min(valid, room);
        }
    }
    if (directory_entry && size != valid && (flags & stream_slot::NO_FAT_CHAIN) && first != 0) {
        // A directory's two lengths are equal; where they differ, the clusters between them tell which is right:
        // the longer only if each of them is in use and reads as entries, and not, say, as the next file's data.
        const Cluster from = first + base::div_ceil(std::min(size, valid), geometry_.cluster_bytes);
        const uint64_t to = uint64_t{first} + base::div_ceil(std::max(size, valid), geometry_.cluster_bytes);
        bool longer = to <= geometry_.end();
        for (Cluster cluster = from; longer && cluster < to; ++cluster)
            longer = TRY(marked_used(cluster)) && TRY(holds_entries(cluster));
        if (!longer && size > valid) {
            check.problem("'{}': dizinin uzunluğu {} (olması gereken {})", shown, size, valid);
            size = valid;
        }
    }
    if (directory_entry) {
        const uint64_t whole = std::max<uint64_t>(geometry_.bytes_of(base::div_ceil(size, geometry_.cluster_bytes)),
                                                  geometry_.cluster_bytes);
        if (size != whole)
            check.problem("'{}': dizin boyutu {} küme katı değil", shown, size);
        else if (valid != size)
            check.problem("'{}': dizinin geçerli uzunluğu {} (olması gereken {})", shown, valid, size);
        size = valid = whole;
    }
    file_slot::ATTRIBUTES.set(set[FILE_SLOT], attributes);
    stream_slot::FLAGS.set(stream, flags);
    DATA_LENGTH.set(stream, size);
    stream_slot::VALID_DATA_LENGTH.set(stream, valid);
    FIRST_CLUSTER.set(stream, first);

    const uint16_t checksum = set_checksum(set);
    if (file_slot::SET_CHECKSUM.get(set[FILE_SLOT]) != checksum && check.report().problems == problems_before)
        check.problem("'{}': kayıt kümesinin sağlama toplamı hatalı", shown);
    file_slot::SET_CHECKSUM.set(set[FILE_SLOT], checksum);

    const uint32_t found = check.report().problems - problems_before;
    if (found != 0 && check.repairing()) {
        TRY(transact([&]() -> Result<void> {
            for (size_t slot = 0; slot < set.size(); ++slot)
                base::copy(TRY(cache_.modify_at(positions[slot], fat::SLOT_SIZE)), set[slot]);
            return {};
        }));
        check.report().fixes += found;
    }
    return set.size();
}

// The share of clusters in use is a hint that other writers need not keep up to date (a fresh volume of large
// clusters says 0, and so does one written by a system that never updates it): it is neither a finding nor rewritten
// here, and the driver marks it unknown once its own changes make it stale.
Result<void> Exfat::finish_check(Check& check) {
    return check_marked_used(check);
}

// Clusters that the walk found in use must be marked so, or they would be handed out again.
Result<void> Exfat::check_marked_used(Check& check) {
    for (Cluster from = fat::FIRST_CLUSTER; from < bitmap_end_;) {
        std::vector<fat::ClusterChain::Run> runs;
        Cluster stopped = bitmap_end_;
        TRY(scan_bits(from, bitmap_end_, false, [&](Cluster cluster) {
            if (!check.claimed(cluster))
                return false;
            if (!runs.empty() && runs.back().end() == cluster) {
                ++runs.back().count;
                return false;
            }
            if (runs.size() == RUNS_AT_ONCE) {
                stopped = cluster;
                return true;
            }
            runs.push_back({0, cluster, 1});
            return false;
        }));
        from = stopped;

        for (const fat::ClusterChain::Run& run : runs) {
            fat::ClusterChain clusters;
            TRY(clusters.append(run.first, run.count));
            const auto mark_used = [&] { return mark(clusters, true); };
            if (run.count == 1)
                TRY(check.mend(mark_used, "küme {} kullanımda ama boş işaretli", run.first));
            else
                TRY(check.mend(mark_used, "küme {}-{} kullanımda ama boş işaretli", run.first, run.end() - 1));
        }
    }
    return {};
}

} // namespace fs::exfat

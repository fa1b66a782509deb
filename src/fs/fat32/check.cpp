// What the FAT32 checker adds to the shared one: the reserved FAT entries, the FAT copies, FSInfo's free count, and
// in each directory "." and "..", the pieces of long names, 8.3 names and their duplicates.
#include <numeric>
#include <set>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fs/fat/check.h"
#include "fs/fat32/fat32.h"
#include "fs/fat32/layout.h"

namespace fs::fat32 {
namespace {

using fat::Cluster;
namespace attribute = fat::attribute;

constexpr uint8_t MAX_LONG_PIECES = 20;
constexpr uint8_t FOREIGN_NAME_FLAG = 0x20;
constexpr unsigned MAX_ALIAS_NUMBER = 999'999;
// FAT sectors compared at a time.
constexpr uint64_t COMPARED_SECTORS = 64;
// The attribute bits that other systems compare with the mark of a long name's piece.
constexpr uint8_t LONG_NAME_MASK = 0x3F;

// Entry 1 is an end mark, whatever its lowest bits and the two flags above them (fat32/layout.h).
constexpr uint32_t END_MARK_LOW_BITS = 0x7;
constexpr uint32_t MEDIA_ENTRY = 0x0FFFFF00;

} // namespace

Result<fat::Driver::Link> Fat32::link_after(Cluster cluster) {
    using Kind = Link::Kind;
    const uint32_t value = TRY(fat_get(cluster));
    if (value == FAT_FREE)
        return Link{Kind::Free, value};
    if (value == FAT_BAD)
        return Link{Kind::Bad, value};
    if (value >= FAT_FIRST_END_MARK)
        return Link{Kind::End, value};
    return Link{geometry_.contains(value) ? Kind::Next : Kind::Invalid, value};
}

Result<void> Fat32::scan_used(Cluster from, Cluster to, Visitor<Cluster> visit) {
    for (Cluster cluster = from; cluster < to;) {
        const uint64_t position = geometry_.fat_entry_position(cluster);
        base::Reader entries{TRY(cache_.read_at(position, SECTOR_SIZE - position % SECTOR_SIZE))};
        for (; cluster < to && !entries.empty(); ++cluster) {
            const uint32_t value = *entries.le<uint32_t>() & FAT_ENTRY_MASK;
            if (value != FAT_FREE && value != FAT_BAD && visit(cluster))
                return {};
        }
    }
    return {};
}

Result<void> Fat32::check_volume(fat::Check& check) {
    TRY(check_boot_sectors(check));
    if (check.refused())
        return {};
    TRY(check_fat_copies(check));
    return check_reserved_entries(check);
}

// The boot sector and its copy are the same. Where the volume bore out only the copy, mount read the volume by it,
// and it is put back over the first; otherwise a copy that differs, or is missing where the boot sector puts it, is
// written from the first. Two that differ in a layout that the volume bears out equally are left as they are.
Result<void> Fat32::check_boot_sectors(fat::Check& check) {
    if (boot_.doubt) {
        check.refuse("{}; onarılmadı", *boot_.doubt);
        return {};
    }
    const auto write = [&](uint64_t sector) {
        return [this, sector]() -> Result<void> {
            base::copy(TRY(cache_.modify(sector)), boot_.boot);
            return {};
        };
    };
    if (boot_.from_copy) {
        TRY(check.mend(write(0), "önyükleme kesimi {}; yedeğinden (sektör {}) geri yazıldı", boot_.fault,
                       *boot_.copy_sector));
    } else if (boot_.copy_sector && boot_.copy != boot_.main) {
        TRY(check.mend(write(*boot_.copy_sector), "yedek önyükleme kesimi (sektör {}) {}; ilkinden yazıldı",
                       *boot_.copy_sector, boot_.copy ? "ilkinden farklı" : "yok"));
    } else {
        return {};
    }
    if (check.repairing()) {
        boot_.main = boot_.boot;
        boot_.copy = boot_.boot;
        boot_.from_copy = false;
    }
    return {};
}

// Entry 0 repeats the media byte, and entry 1 is an end mark. Whether the volume is marked in use is the shared
// checker's to judge, so a damaged entry keeps its mark.
Result<void> Fat32::check_reserved_entries(fat::Check& check) {
    const uint32_t media = TRY(fat_get(0));
    if (media != (MEDIA_ENTRY | media_)) {
        TRY(check.mend([&] { return fat_set(0, MEDIA_ENTRY | media_); }, "FAT girişi 0: {:#x} (olması gereken {:#x})",
                       media, MEDIA_ENTRY | media_));
    }
    const uint32_t end = TRY(fat_get(1));
    if ((end | CLEAN_FLAG | NO_ERRORS_FLAG | END_MARK_LOW_BITS) != FAT_END_OF_CHAIN) {
        const uint32_t mended = (FAT_END_OF_CHAIN & ~CLEAN_FLAG) | (end & CLEAN_FLAG);
        TRY(check.mend([&] { return fat_set(1, mended); }, "FAT girişi 1: {:#x} (olması gereken {:#x})", end,
                       FAT_END_OF_CHAIN));
    }
    return {};
}

// Every copy must equal the first, which is the one that this driver and other systems read.
Result<void> Fat32::check_fat_copies(fat::Check& check) {
    std::vector<uint8_t> copy(COMPARED_SECTORS * SECTOR_SIZE);
    for (uint32_t number = 1; number < fats_.copies; ++number) {
        std::vector<uint64_t> differing; // Sectors of the first copy.
        std::set<uint64_t> wiped;        // Those of them that only this copy still holds.
        for (uint64_t done = 0; done < fats_.length; done += COMPARED_SECTORS) {
            const uint64_t count = std::min(COMPARED_SECTORS, fats_.length - done);
            const std::span<uint8_t> bytes = std::span{copy}.first(count * SECTOR_SIZE);
            if (!device_->read(fats_.first + number * fats_.length + done, bytes))
                return std::unexpected(FsError::Io);
            for (uint64_t sector = 0; sector < count; ++sector) {
                const base::Bytes first = TRY(cache_.read(fats_.first + done + sector));
                const base::Bytes other = bytes.subspan(sector * SECTOR_SIZE, SECTOR_SIZE);
                if (std::ranges::equal(first, other))
                    continue;
                differing.push_back(fats_.first + done + sector);
                // A sector of the first copy that is all zero where this one holds entries was wiped: this copy's
                // is taken. Were it only a change behind, what it gives back are chains that nothing names, which
                // the walk frees again.
                if (std::ranges::none_of(first, std::identity{}))
                    wiped.insert(fats_.first + done + sector);
            }
        }
        if (differing.empty())
            continue;
        const bool fixing = wiped.empty()
                                ? check.fixable("FAT kopyası {}: {} sektör ilkinden farklı", number + 1, differing.size())
                                : check.fixable("FAT kopyası {}: {} sektör ilkinden farklı; ilkinde boş olan {} sektör "
                                                "bu kopyadan alındı",
                                                number + 1, differing.size(), wiped.size());
        if (!fixing)
            continue;

        for (std::span<const uint64_t> rest = differing; !rest.empty();) {
            const std::span<const uint64_t> piece = rest.first(std::min<size_t>(rest.size(), COMPARED_SECTORS));
            TRY(cache_.transact([&]() -> Result<void> {
                for (const uint64_t sector : piece) {
                    std::vector<uint8_t> kept{std::from_range, TRY(cache_.read(sector))};
                    if (wiped.contains(sector)) {
                        if (!device_->read(sector + number * fats_.length, kept))
                            return std::unexpected(FsError::Io);
                        base::copy(TRY(cache_.modify(sector)), kept);
                    }
                    base::copy(TRY(cache_.modify(sector + number * fats_.length)), kept);
                }
                return {};
            }));
            rest = rest.subspan(piece.size());
        }
        check.fixed();
    }
    return {};
}

namespace {

using fat::Slot;

// The bytes that no 8.3 name holds, besides those below 0x20.
constexpr std::string_view FORBIDDEN_SHORT = "\"*/:<>?\\|.\x7F";

bool is_valid_short_name(const ShortName& name) {
    if (name.front() == ' ')
        return false;
    for (size_t index = 0; index < name.size(); ++index) {
        const uint8_t byte = name[index];
        const bool stands_for_e5 = index == 0 && byte == short_slot::STANDS_FOR_E5;
        if ((byte < 0x20 && !stands_for_e5) || FORBIDDEN_SHORT.contains(static_cast<char>(byte)))
            return false;
    }
    return true;
}

ShortName short_name_of(const Slot& slot) {
    return *base::Reader{slot}.array<sizeof(ShortName)>();
}

Cluster first_cluster_of(const Slot& slot) {
    return uint32_t{short_slot::CLUSTER_HIGH.get(slot)} << 16 | short_slot::CLUSTER_LOW.get(slot);
}

// The pieces of a long name seen so far, which must count down to 1 with one checksum, right before their 8.3 slot.
struct LongRun {
    std::vector<uint64_t> indexes;
    uint8_t expected = 0; // The number of the next piece; 0 once the last has come.
    uint8_t checksum = 0;
    std::u16string units; // Of the pieces seen, which come last piece first.

    void add(uint64_t index, const Slot& piece) {
        indexes.push_back(index);
        --expected;
        std::u16string before;
        for (const size_t offset : long_slot::UNIT_OFFSETS)
            before.push_back(base::load_le<uint16_t>(piece, offset));
        units.insert(0, before);
    }

    std::string text() const {
        const auto end =
            std::ranges::find_if(units, [](char16_t unit) { return unit == 0 || unit == long_slot::PADDING; });
        return base::utf8::from_utf16(std::u16string_view{units.begin(), end});
    }
};

ShortName dot_name(uint64_t index) {
    return *exact_short_name(index == 0 ? "." : "..");
}

// An entry in slot `index` of a subdirectory that names `wanted` there, or no cluster of the volume at all, can only
// be "." or "..", whatever damage its name and attributes took; an entry of another cluster is a file or directory
// and stays. Cluster 0 is also an empty file's, so there it must look like a directory or be empty as well.
bool stands_for_dot(uint64_t index, fat::Cluster cluster, uint8_t attributes, uint32_t size, fat::Cluster wanted,
                    bool outside) {
    return index < 2 && attributes != long_slot::ATTRIBUTES_VALUE &&
           ((cluster == wanted && (wanted != 0 || attributes & attribute::DIRECTORY || size == 0)) ||
            (cluster != 0 && outside));
}

} // namespace

// An 8.3 name of a directory, and the pieces of the long name before it.
struct NamedSlot {
    ShortName name;
    uint64_t index;
    uint8_t pieces;
    bool valid;
    fat::WalkPath path; // As the walk shows the entry: by its long name, if it has one.
};

// Where the boot sector says that the volume has no label.
constexpr ShortName NO_LABEL{'N', 'O', ' ', 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '};

// Writes the label into the boot sector and its copy, as one operation with whatever else `check` mends with it.
Result<void> Fat32::write_boot_label(const ShortName& label) {
    for (const std::optional<uint64_t> sector : {std::optional<uint64_t>{0}, boot_.copy_sector}) {
        if (sector)
            base::copy(TRY(cache_.modify_at(*sector * SECTOR_SIZE + boot_sector::LABEL_OFFSET, sizeof label)), label);
    }
    return {};
}

// The boot sector, its copy and the root agree on the label, as other systems want it: where the root has a label
// slot, the boot sectors hold its name, and "NO NAME" where it has none. The label must be without the bytes that
// names refuse. Where both hold a label and they differ, the boot sector's is taken, since its copy bears it out;
// `position` is the root's label slot, if there is one.
Result<void> Fat32::check_label(fat::Check& check, std::optional<uint64_t> position, const ShortName& label) {
    ShortName boot;
    base::copy(boot, TRY(cache_.read_at(boot_sector::LABEL_OFFSET, boot_sector::LABEL_SIZE)));
    const auto valid = [](const ShortName& name) {
        return is_valid_short_name(name) && std::ranges::none_of(name, [](uint8_t byte) { return byte >= 0x80; });
    };
    const auto to_boot = [&](const ShortName& wanted) {
        if (check.repairing()) {
            for (BootSector* sector : {&boot_.boot, &boot_.main})
                base::copy(std::span{*sector}.subspan(boot_sector::LABEL_OFFSET, sizeof wanted), wanted);
            if (boot_.copy)
                base::copy(std::span{*boot_.copy}.subspan(boot_sector::LABEL_OFFSET, sizeof wanted), wanted);
            label_ = base::trim_end(base::utf8::checked(wanted).value_or(""));
        }
        return [this, wanted] { return write_boot_label(wanted); };
    };

    if (!position) {
        if (boot == NO_LABEL)
            return {};
        return check.mend(to_boot(NO_LABEL), "önyükleme kesiminde birim etiketi '{}' var ama kök dizinde yok",
                          short_name_text(boot));
    }
    if (label == boot && valid(label))
        return {};
    if (valid(boot) && boot != NO_LABEL) {
        return check.mend([&]() -> Result<void> {
            base::copy(TRY(cache_.modify_at(*position, sizeof(ShortName))), boot);
            return {};
        }, "birim etiketi '{}' (olması gereken '{}')", short_name_text(label), short_name_text(boot));
    }
    if (valid(label)) {
        return check.mend(to_boot(label), "önyükleme kesimindeki birim etiketi '{}' (olması gereken '{}')",
                          short_name_text(boot), short_name_text(label));
    }
    // Neither name can be kept: the label slot goes, as other checkers delete it, and the boot sectors say "NO NAME".
    const bool boot_labelled = boot != NO_LABEL;
    const auto no_boot_label = to_boot(NO_LABEL);
    return check.mend([&]() -> Result<void> {
        TRY(cache_.modify_at(*position, fat::SLOT_SIZE)).front() = short_slot::DELETED;
        return boot_labelled ? no_boot_label() : Result<void>{};
    }, "birim etiketi '{}' geçersiz, önyükleme kesimindeki '{}' de; etiket silindi", short_name_text(label),
                      short_name_text(boot));
}

// Whether a cluster begins with "." or "..", as a subdirectory's first cluster does; one outside the volume is left to
// the walk.
Result<bool> Fat32::starts_as_directory(Cluster cluster) {
    if (!geometry_.contains(cluster))
        return true;
    for (uint64_t index = 0; index < 2; ++index) {
        const Slot slot = TRY(read_slot(geometry_.cluster_position(cluster) + index * fat::SLOT_SIZE));
        if (short_name_of(slot) == dot_name(index))
            return true;
    }
    return false;
}

// The cluster that "." (slot 0) or ".." (slot 1) of a subdirectory names: its own, or its parent's, which is 0 for
// the root.
Cluster Fat32::dot_cluster(const Entry& directory, Cluster parent, uint64_t index) const {
    if (index == 0)
        return directory.data.first_cluster;
    return parent == geometry_.root_cluster ? 0 : parent;
}

// The walk must not take a damaged "." or ".." for a child, which would lead it into the directory or its parent.
bool Fat32::is_dot_entry(const Entry& directory, Cluster parent, const Entry& entry) const {
    if (directory.is_root() || entry.slots.size() != 1)
        return false;
    // A listing shows the root's cluster where a directory names it as 0.
    const Cluster wanted = dot_cluster(directory, parent, entry.index);
    const bool root = entry.is_directory() && entry.data.first_cluster == geometry_.root_cluster;
    const Cluster cluster = root ? 0 : entry.data.first_cluster;
    return stands_for_dot(entry.index, cluster, entry.attributes, entry.data.size, wanted,
                          !geometry_.contains(cluster));
}

// A subdirectory starts with "." naming itself and ".." naming its parent, or 0 for the root. A missing one is put
// back where its slot is free, in the last look once broken long names are gone; one whose slot another entry has
// taken cannot be.
Result<void> Fat32::check_dots(fat::Check& check, Entry& directory, const Entry& parent, const fat::WalkPath& path,
                               bool last_look) {
    for (uint64_t index = 0; index < 2; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const Slot slot = TRY(read_slot(position));
        const ShortName name = dot_name(index);
        const Cluster wanted = dot_cluster(directory, parent.data.first_cluster, index);
        const std::string_view shown = index == 0 ? "." : "..";
        const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
        const bool free = slot.front() == fat::END_OF_DIRECTORY || is_deleted(slot.front());
        const bool is_short = !free && attributes != long_slot::ATTRIBUTES_VALUE;
        const bool named = is_short && short_name_of(slot) == name;
        const bool stands_in = is_short && !named &&
                               stands_for_dot(index, first_cluster_of(slot), attributes, short_slot::SIZE.get(slot),
                                              wanted, !geometry_.contains(first_cluster_of(slot)));

        if (!last_look && stands_in) {
            TRY(check.mend([&]() -> Result<void> {
                const base::MutableBytes stored = TRY(cache_.modify_at(position, fat::SLOT_SIZE));
                base::copy(stored, name);
                short_slot::ATTRIBUTES.set(stored, attribute::DIRECTORY);
                short_slot::CASE_FLAGS.set(stored, 0);
                short_slot::CLUSTER_HIGH.set(stored, wanted >> 16);
                short_slot::CLUSTER_LOW.set(stored, wanted);
                short_slot::SIZE.set(stored, 0);
                return {};
            }, "dizin '{}': {}. yuvadaki '{}' kaydı ('{}', öznitelikler {:#x}) yeniden yazıldı", path, index, shown,
                           short_name_text(short_name_of(slot)), attributes));
        } else if (!last_look && named && (first_cluster_of(slot) != wanted || !(attributes & attribute::DIRECTORY))) {
            TRY(check.mend([&]() -> Result<void> {
                const base::MutableBytes stored = TRY(cache_.modify_at(position, fat::SLOT_SIZE));
                short_slot::CLUSTER_HIGH.set(stored, wanted >> 16);
                short_slot::CLUSTER_LOW.set(stored, wanted);
                short_slot::ATTRIBUTES.set(stored, attributes | attribute::DIRECTORY);
                return {};
            }, "dizin '{}': '{}' küme {} gösteriyor (olması gereken {})", path, shown, first_cluster_of(slot),
                           wanted));
        } else if (last_look && free) {
            TRY(check.mend([&]() -> Result<void> {
                base::copy(TRY(cache_.modify_at(position, fat::SLOT_SIZE)),
                           new_short_slot(name, attribute::DIRECTORY, wanted, now()));
                return {};
            }, "dizin '{}': '{}' kaydı yok; yeniden yazıldı", path, shown));
        } else if (last_look && !named && !stands_in) {
            check.problem("dizin '{}': {}. yuvada '{}' yerine başka bir kayıt var", path, index, shown);
        }
    }
    return {};
}

// Every 8.3 name of a directory is valid and its own; others get an alias as this driver would choose one, and
// their long name, if any, the new checksum.
Result<void> Fat32::check_short_names(fat::Check& check, Entry& directory, std::span<NamedSlot> names) {
    std::vector<ShortName> taken;
    for (const NamedSlot& each : names)
        taken.push_back(each.name);
    std::ranges::sort(taken);

    std::vector<NamedSlot*> by_name;
    for (NamedSlot& each : names)
        by_name.push_back(&each);
    std::ranges::stable_sort(by_name, {}, [](const NamedSlot* each) { return each->name; });
    for (size_t index = 1; index < by_name.size(); ++index) {
        if (by_name[index]->name == by_name[index - 1]->name)
            by_name[index]->valid = false;
    }

    for (const NamedSlot& each : names) {
        if (each.valid)
            continue;
        const bool twice = is_valid_short_name(each.name);
        const std::string old_text = short_name_text(each.name);
        std::optional<ShortName> alias;
        for (unsigned candidate = 1; candidate <= MAX_ALIAS_NUMBER && !alias; ++candidate) {
            const ShortName name = short_name_candidate(old_text, candidate);
            if (!std::ranges::binary_search(taken, name))
                alias = name;
        }
        if (!alias) {
            check.problem("'{}': 8.3 adı '{}' için yenisi bulunamadı", each.path, old_text);
            continue;
        }
        taken.insert(std::ranges::upper_bound(taken, *alias), *alias);

        TRY(check.mend([&]() -> Result<void> {
            base::copy(TRY(cache_.modify_at(TRY(slot_location(directory, each.index)), sizeof(ShortName))), *alias);
            for (uint64_t piece = each.index - each.pieces; piece < each.index; ++piece)
                long_slot::CHECKSUM.set(TRY(cache_.modify_at(TRY(slot_location(directory, piece)), fat::SLOT_SIZE)),
                                        lfn_checksum(*alias));
            return {};
        }, "'{}': 8.3 adı '{}' {}; '{}' oldu", each.path, old_text, twice ? "ikinci kez" : "geçersiz",
                       short_name_text(*alias)));
    }
    return {};
}

// Pieces of a long name right before their 8.3 slot that are whole but for one field, a number or a checksum, are a
// long name that one byte of damage struck: the field is written anew, so that the name stays, as other systems keep
// it. Pieces in any other disorder are left to the walk below, which deletes them.
Result<void> Fat32::check_long_name_pieces(fat::Check& check, Entry& directory, const fat::WalkPath& path,
                                           uint64_t slot_count) {
    std::vector<std::pair<uint64_t, Slot>> pieces;
    for (uint64_t index = 0; index < slot_count; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const Slot slot = TRY(read_slot(position));
        if (slot.front() == fat::END_OF_DIRECTORY)
            break;
        const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
        if (!is_deleted(slot.front()) && attributes == long_slot::ATTRIBUTES_VALUE) {
            pieces.emplace_back(index, slot);
            continue;
        }
        if (is_deleted(slot.front()) || attributes & attribute::VOLUME_LABEL) {
            pieces.clear();
            continue;
        }
        // Pieces that agree on a checksum that is not their 8.3 name's are a whole name whose 8.3 name was damaged,
        // which the walk gives the checksum anew.
        const size_t count = pieces.size();
        const bool agreed = std::ranges::all_of(pieces, [&](const auto& piece) {
            return long_slot::CHECKSUM.get(piece.second) == long_slot::CHECKSUM.get(pieces.front().second);
        });
        const uint8_t checksum = agreed && count > 1 ? long_slot::CHECKSUM.get(pieces.front().second)
                                                     : lfn_checksum(short_name_of(slot));
        std::vector<std::pair<uint64_t, Slot>> wrong;
        for (size_t at = 0; at < count && count <= MAX_LONG_PIECES && wrong.size() < 2; ++at) {
            auto [piece_index, piece] = pieces[at];
            const auto number = static_cast<uint8_t>((count - at) | (at == 0 ? long_slot::LAST_PIECE : 0));
            const bool numbered = long_slot::SEQUENCE.get(piece) == number;
            const bool summed = long_slot::CHECKSUM.get(piece) == checksum;
            if (numbered && summed)
                continue;
            long_slot::SEQUENCE.set(piece, number);
            long_slot::CHECKSUM.set(piece, checksum);
            wrong.emplace_back(piece_index, piece);
            if (!numbered && !summed)
                wrong.emplace_back(piece_index, piece); // two fields

        }
        pieces.clear();
        if (wrong.size() != 1 || count > MAX_LONG_PIECES)
            continue;
        const auto& [piece_index, piece] = wrong.front();
        TRY(check.mend([&]() -> Result<void> {
            base::copy(TRY(cache_.modify_at(TRY(slot_location(directory, piece_index)), fat::SLOT_SIZE)), piece);
            return {};
        }, "dizin '{}': {}. yuvadaki uzun ad parçasının sırası ya da sağlama toplamı bozuk; yeniden yazıldı", path,
                       piece_index));
    }
    return {};
}

// The slots of one directory as other systems read them: every slot, also those behind the end mark.
Result<void> Fat32::check_directory(fat::Check& check, Entry& directory, const Entry& parent,
                                    const fat::WalkPath& path) {
    if (!directory.is_root())
        TRY(check_dots(check, directory, parent, path, false));
    const uint64_t slot_count = TRY(directory_bytes(directory)) / fat::SLOT_SIZE;
    // Other systems add nothing to such a directory, and a repair cannot tell which entries to move where.
    if (slot_count > MAX_DIRECTORY_SLOTS)
        check.problem("dizin '{}': {} yuva, en çok {} olabilir; onarılmadı, bir kısmını başka bir dizine taşıyın", path,
                      slot_count, MAX_DIRECTORY_SLOTS);
    const auto slot_at = [&](uint64_t index) -> Result<uint64_t> { return slot_location(directory, index); };
    const auto delete_slots = [&](std::span<const uint64_t> indexes) -> Result<void> {
        for (const uint64_t index : indexes)
            TRY(cache_.modify_at(TRY(slot_at(index)), fat::SLOT_SIZE)).front() = short_slot::DELETED;
        return {};
    };

    std::optional<LongRun> run;
    const auto drop_run = [&](std::string_view why) -> Result<void> {
        if (const auto dropped = std::exchange(run, std::nullopt))
            TRY(check.mend([&] { return delete_slots(dropped->indexes); }, "dizin '{}': uzun ad parçaları {} ({}. "
                           "yuvadan); silindi", path, why, dropped->indexes.front()));
        return {};
    };

    TRY(check_long_name_pieces(check, directory, path, slot_count));
    std::vector<NamedSlot> names;
    std::optional<uint64_t> end;
    bool labelled = false;
    for (uint64_t index = 0; index < slot_count; ++index) {
        const uint64_t position = TRY(slot_at(index));
        const Slot slot = TRY(read_slot(position));
        const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
        if (end) {
            if (slot.front() != fat::END_OF_DIRECTORY) {
                TRY(check.mend([&]() -> Result<void> {
                    TRY(cache_.modify_at(position, fat::SLOT_SIZE)).front() = fat::END_OF_DIRECTORY;
                    return {};
                }, "dizin '{}': {}. yuva sonlandırıcıdan ({}. yuva) sonra dolu", path, index, *end));
            }
            continue;
        }
        if (slot.front() == fat::END_OF_DIRECTORY) {
            // Other systems read on past an end mark that entries follow, so such a mark is damage, and the entries
            // stay: the marks before them become free slots. Behind the last entry the directory ends.
            uint64_t next = index + 1;
            bool follows = false;
            for (; next < slot_count && !follows; ++next) {
                const uint8_t first_byte = TRY(read_slot(TRY(slot_at(next)))).front();
                follows = first_byte != fat::END_OF_DIRECTORY && !is_deleted(first_byte);
            }
            if (!follows) {
                end = index;
                TRY(drop_run("eksik"));
                continue;
            }
            const uint64_t entry = next - 1;
            TRY(check.mend([&]() -> Result<void> {
                for (uint64_t mark = index; mark < entry; ++mark) {
                    uint8_t& first_byte = TRY(cache_.modify_at(TRY(slot_at(mark)), fat::SLOT_SIZE)).front();
                    if (first_byte == fat::END_OF_DIRECTORY)
                        first_byte = short_slot::DELETED;
                }
                return {};
            }, "dizin '{}': {}. yuvadaki sonlandırıcıdan sonra {}. yuvada kayıt var; boş yuva yapıldı", path, index,
                           entry));
            TRY(drop_run("eksik"));
            index = entry - 1;
            continue;
        }
        if (is_deleted(slot.front())) {
            TRY(drop_run("eksik"));
            continue;
        }

        if (attributes == long_slot::ATTRIBUTES_VALUE) {
            const uint16_t cluster = long_slot::FIRST_CLUSTER.get(slot);
            const uint8_t kind = long_slot::TYPE.get(slot);
            if (cluster != 0 || kind != 0) {
                TRY(check.mend([&]() -> Result<void> {
                    const base::MutableBytes stored = TRY(cache_.modify_at(position, fat::SLOT_SIZE));
                    long_slot::FIRST_CLUSTER.set(stored, 0);
                    long_slot::TYPE.set(stored, 0);
                    return {};
                }, "dizin '{}': {}. yuva, uzun ad parçası, küme {} ve tür {} gösteriyor (olması gereken 0)", path,
                               index, cluster, kind));
            }
            const uint8_t sequence = long_slot::SEQUENCE.get(slot);
            const uint8_t piece = sequence & long_slot::NUMBER_MASK;
            const uint8_t checksum = long_slot::CHECKSUM.get(slot);
            const bool starts = sequence & long_slot::LAST_PIECE;
            if (starts || !run || piece != run->expected || checksum != run->checksum || piece == 0) {
                TRY(drop_run(starts ? "yarım kalmış" : "sırasız"));
                run = LongRun{{}, static_cast<uint8_t>(piece), checksum};
                if (!starts || piece == 0 || piece > MAX_LONG_PIECES) {
                    run->indexes.push_back(index);
                    TRY(drop_run("geçersiz"));
                    continue;
                }
            }
            run->add(index, slot);
            continue;
        }

        const ShortName name = short_name_of(slot);
        // A whole long name right before its 8.3 slot is the entry's, also when the 8.3 name was damaged and no
        // longer gives its checksum: the long name is what other systems keep, and it gets the checksum anew.
        if (run && run->expected == 0 && run->checksum != lfn_checksum(name) && !(attributes & attribute::VOLUME_LABEL)) {
            const std::vector<uint64_t> indexes = run->indexes;
            TRY(check.mend([&]() -> Result<void> {
                for (const uint64_t piece : indexes)
                    long_slot::CHECKSUM.set(TRY(cache_.modify_at(TRY(slot_at(piece)), fat::SLOT_SIZE)),
                                            lfn_checksum(name));
                return {};
            }, "dizin '{}': '{}' uzun adının sağlama toplamı 8.3 adına uymuyor; yeniden yazıldı", path, run->text()));
            run->checksum = lfn_checksum(name);
        }
        if (run && (run->expected != 0 || run->checksum != lfn_checksum(name)))
            TRY(drop_run(run->expected != 0 ? "eksik" : "sağlama toplamı tutmuyor"));
        const uint8_t pieces = run ? run->indexes.size() : 0;
        const fat::WalkPath shown =
            path.with(run ? run->text() : short_name_text(name, short_slot::CASE_FLAGS.get(slot)));
        run.reset();
        if (attributes & attribute::VOLUME_LABEL) {
            // A label belongs to the root, once. Other systems take any other, whatever its bytes, for a damaged
            // entry, which this one never sees; it goes, with the long name before it.
            if (!directory.is_root() || labelled) {
                TRY(check.mend([&] {
                    std::vector<uint64_t> slots(pieces + 1);
                    std::iota(slots.begin(), slots.end(), index - pieces);
                    return delete_slots(slots);
                }, "dizin '{}': {}. yuvada fazladan birim etiketi; silindi", path, index));
                continue;
            }
            // Nobody reads a label's contents, but other systems take one with a cluster or the directory bit for
            // an entry, which this one never sees.
            if (attributes & attribute::DIRECTORY || first_cluster_of(slot) != 0 || short_slot::SIZE.get(slot) != 0) {
                // Without the directory bit, read-only, hidden, system and label together mark a piece of a long
                // name; a label keeps only its own of those four.
                uint8_t kept = attributes & ~attribute::DIRECTORY;
                if ((kept & LONG_NAME_MASK) == long_slot::ATTRIBUTES_VALUE)
                    kept &= ~(attribute::READ_ONLY | attribute::HIDDEN | attribute::SYSTEM);
                TRY(check.mend([&]() -> Result<void> {
                    const base::MutableBytes stored = TRY(cache_.modify_at(position, fat::SLOT_SIZE));
                    short_slot::ATTRIBUTES.set(stored, kept);
                    short_slot::CLUSTER_HIGH.set(stored, 0);
                    short_slot::CLUSTER_LOW.set(stored, 0);
                    short_slot::SIZE.set(stored, 0);
                    return {};
                }, "dizin '{}': {}. yuva, birim etiketi, küme {} ve {} bayt gösteriyor", path, index,
                               first_cluster_of(slot), short_slot::SIZE.get(slot)));
            }
            labelled = true;
            TRY(check_label(check, position, name));
            continue;
        }

        if (const uint8_t flags = short_slot::CASE_FLAGS.get(slot); flags & FOREIGN_NAME_FLAG) {
            // Other systems take a name with this flag for a damaged one.
            TRY(check.mend([&]() -> Result<void> {
                short_slot::CASE_FLAGS.set(TRY(cache_.modify_at(position, fat::SLOT_SIZE)), flags & ~FOREIGN_NAME_FLAG);
                return {};
            }, "'{}': ad bayrakları {:#x}", shown, flags));
        }
        if (!directory.is_root() && index < 2 &&
            (name == dot_name(index) ||
             stands_for_dot(index, first_cluster_of(slot), attributes, short_slot::SIZE.get(slot),
                            dot_cluster(directory, parent.data.first_cluster, index),
                            !geometry_.contains(first_cluster_of(slot)))))
            continue;
        // A size and no "." or ".." in its first cluster are the signs of a file that has been taken for a
        // directory.
        if (attributes & attribute::DIRECTORY && short_slot::SIZE.get(slot) != 0 &&
            !TRY(starts_as_directory(first_cluster_of(slot)))) {
            TRY(check.mend([&]() -> Result<void> {
                short_slot::ATTRIBUTES.set(TRY(cache_.modify_at(position, fat::SLOT_SIZE)),
                                           attributes & ~attribute::DIRECTORY);
                return {};
            }, "'{}': dizin işaretli ama '.' ve '..' kayıtları yok; {} baytlık dosya yapıldı", shown,
                           short_slot::SIZE.get(slot)));
        } else if (attributes & attribute::DIRECTORY && short_slot::SIZE.get(slot) != 0) {
            TRY(check.mend([&]() -> Result<void> {
                short_slot::SIZE.set(TRY(cache_.modify_at(position, fat::SLOT_SIZE)), 0);
                return {};
            }, "'{}': alt dizin boyutu {} (olması gereken 0)", shown, short_slot::SIZE.get(slot)));
        }
        const bool valid = is_valid_short_name(name) && name != dot_name(0) && name != dot_name(1);
        names.push_back({name, index, pieces, valid, shown});
    }
    TRY(drop_run("eksik"));
    if (directory.is_root() && !labelled)
        TRY(check_label(check, std::nullopt, NO_LABEL));
    TRY(check_short_names(check, directory, names));
    // Last, so that a slot where "." or ".." belongs may have been freed of a broken long name.
    return directory.is_root() ? Result<void>{} : check_dots(check, directory, parent, path, true);
}

// An FSInfo sector whose signatures are damaged is written anew, with its hints unknown, if it still shows one of them
// or lies where formatters put it, in the volume's sector 1; other sectors of the reserved area may hold a boot loader.
Result<void> Fat32::check_info_sector(fat::Check& check) {
    if (!info_place_)
        return {};
    const base::Bytes stored = TRY(cache_.read_at(*info_place_, SECTOR_SIZE));
    // Numbered in the volume's own sectors, as its boot sector and other tools count them.
    const uint64_t sector = *info_place_ / boot_sector::BYTES_PER_SECTOR.get(boot_.boot);
    const bool recognised = *info_place_ == boot_sector::BYTES_PER_SECTOR.get(boot_.boot) ||
                            info_sector::LEAD_SIGNATURE.get(stored) == info_sector::LEAD_SIGNATURE_VALUE ||
                            info_sector::MIDDLE_SIGNATURE.get(stored) == info_sector::MIDDLE_SIGNATURE_VALUE ||
                            info_sector::TRAIL_SIGNATURE.get(stored) == info_sector::TRAIL_SIGNATURE_VALUE;
    if (!recognised) {
        check.problem("FSInfo sektörü {} tanınmıyor", sector);
        return {};
    }
    TRY(check.mend([&]() -> Result<void> {
        const base::MutableBytes sector = TRY(cache_.modify_at(*info_place_, SECTOR_SIZE));
        std::ranges::fill(sector, 0);
        info_sector::LEAD_SIGNATURE.set(sector, info_sector::LEAD_SIGNATURE_VALUE);
        info_sector::MIDDLE_SIGNATURE.set(sector, info_sector::MIDDLE_SIGNATURE_VALUE);
        info_sector::TRAIL_SIGNATURE.set(sector, info_sector::TRAIL_SIGNATURE_VALUE);
        info_sector::FREE_CLUSTERS.set(sector, info_sector::UNKNOWN);
        info_sector::NEXT_FREE.set(sector, info_sector::UNKNOWN);
        return {};
    }, "FSInfo sektörü {}: imzaları bozuk; yeniden yazıldı", sector));
    if (check.repairing())
        info_position_ = std::exchange(info_place_, std::nullopt);
    return {};
}

// A free count that is not "unknown" must be right; a wrong one becomes unknown, as the driver's first change of
// the FAT makes it anyway.
Result<void> Fat32::finish_check(fat::Check& check) {
    TRY(check_info_sector(check));
    if (!info_position_)
        return {};
    const base::Bytes hints = TRY(cache_.read_at(*info_position_ + info_sector::FREE_CLUSTERS.offset, 8));
    const uint32_t free = base::load_le<uint32_t>(hints);
    const uint32_t next = base::load_le<uint32_t>(hints, 4);
    const bool wrong_free = free != info_sector::UNKNOWN && free != check.report().free_blocks;
    const bool wrong_next = next != info_sector::UNKNOWN && !geometry_.contains(next);
    if (!wrong_free && !wrong_next)
        return {};

    ++check.report().counter_mismatches;
    check.say("FSInfo: boş küme sayısı {}, sıradaki boş küme {} (boş {} küme)", free, next,
              check.report().free_blocks);
    if (check.repairing()) {
        TRY(cache_.transact([&] { return forget_free_count(); }));
        check.fixed();
    }
    return {};
}

} // namespace fs::fat32

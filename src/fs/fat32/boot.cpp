#include "fs/fat32/boot.h"

#include <bit>

#include "base/bytes.h"
#include "base/format.h"
#include "base/text.h"
#include "fs/fat/driver.h"
#include "fs/fat32/layout.h"
#include "fs/fat32/names.h"
#include "storage/partition_format.h"

namespace fs::fat32 {
namespace {

using fat::Cluster;

constexpr uint32_t MAX_BYTES_PER_SECTOR = 4096;
// Where formatters put the copy, in the volume's own sectors, when the boot sector does not say.
constexpr uint64_t USUAL_COPY_SECTOR = 6;
// Of the reserved area, the sectors looked through for a copy that is not where the boot sector says.
constexpr uint64_t SEARCHED_RESERVED_SECTORS = 128;
constexpr uint16_t NO_SECTOR = 0xFFFF; // What formatters write into a sector field for "none".
// Entry 0 repeats the media byte; entry 1 is an end mark whose top bits and lowest bits other systems may clear.
constexpr uint32_t MEDIA_ENTRY = 0x0FFFFF00;
constexpr uint32_t END_MARK_FLAGS = 0x0C000007;
// How much of the root the layout is weighed by: its first slots, and the chains of the files they name.
constexpr uint64_t WEIGHED_ROOT_SECTORS = 8;
constexpr uint64_t WEIGHED_CHAIN = 64;

// Why a boot sector is none that this driver reads, or nothing when it is one.
std::optional<std::string> not_fat32(const BootSector& boot) {
    using namespace boot_sector;
    const uint32_t sector_bytes = BYTES_PER_SECTOR.get(boot);
    if (storage::BOOT_SIGNATURE.get(boot) != storage::BOOT_SIGNATURE_VALUE)
        return base::format("imzası {:#06x}", storage::BOOT_SIGNATURE.get(boot));
    if (!std::has_single_bit(sector_bytes) || sector_bytes < SECTOR_SIZE || sector_bytes > MAX_BYTES_PER_SECTOR)
        return base::format("sektör başına {} bayt", sector_bytes);
    if (SECTORS_PER_CLUSTER.get(boot) == 0)
        return std::string{"küme başına 0 sektör"};
    if (ROOT_ENTRY_COUNT.get(boot) != 0)
        return base::format("kök dizin kayıt sayısı {} (FAT32'de 0)", ROOT_ENTRY_COUNT.get(boot));
    if (SECTORS_PER_FAT.get(boot) == 0)
        return std::string{"FAT başına 0 sektör"};
    if (!base::as_text(boot).substr(TYPE_OFFSET).starts_with(TYPE))
        return base::format("dosya sistemi türü '{}'", base::printable(base::as_text(boot).substr(TYPE_OFFSET, 8)));
    return std::nullopt;
}

bool is_fat32(const BootSector& boot) {
    return !not_fat32(boot);
}

// With `why`, the reason for a refusal, without the sector that it is about.
Result<Layout> checked_layout(const BootSector& boot, uint64_t sectors, std::string* why = nullptr) {
    using namespace boot_sector;
    using fat::refused;
    if (auto reason = not_fat32(boot))
        return refused(FsError::NotSupported, why, std::move(*reason));
    Layout layout{.ratio = BYTES_PER_SECTOR.get(boot) / SECTOR_SIZE};
    layout.fats = {RESERVED_SECTORS.get(boot) * layout.ratio, SECTORS_PER_FAT.get(boot) * layout.ratio,
                   FAT_COUNT.get(boot)};
    layout.cluster_sectors = SECTORS_PER_CLUSTER.get(boot) * layout.ratio;
    layout.total = (TOTAL_SECTORS_16.get(boot) ? TOTAL_SECTORS_16.get(boot) : TOTAL_SECTORS_32.get(boot)) * layout.ratio;
    layout.data_start = layout.fats.first + layout.fats.copies * layout.fats.length;
    if (layout.fats.first == 0)
        return refused(FsError::Corrupt, why, "ayrılmış sektör sayısı 0");
    if (layout.fats.copies == 0)
        return refused(FsError::Corrupt, why, "FAT sayısı 0");
    // FSInfo and the boot sector's copy lie in the reserved area, so a count of reserved sectors that leaves one of
    // them out puts the first FAT over it: the count is what is wrong.
    for (const uint16_t sector : {INFO_SECTOR.get(boot), BACKUP_SECTOR.get(boot)}) {
        if (sector != 0 && sector != NO_SECTOR && sector >= RESERVED_SECTORS.get(boot))
            return refused(FsError::Corrupt, why,
                           base::format("ayrılmış sektör sayısı {}, oysa {}. sektör ayrılmış alanda olmalı",
                                        RESERVED_SECTORS.get(boot), sector));
    }
    if (layout.total <= layout.data_start)
        return refused(FsError::Corrupt, why,
                       base::format("toplam {} sektör, veri alanı {}. sektörde başlıyor", layout.total / layout.ratio,
                                    layout.data_start / layout.ratio));
    if (layout.total > sectors)
        return refused(FsError::Corrupt, why,
                       base::format("toplam {} sektör, aygıt {} sektör", layout.total / layout.ratio,
                                    sectors / layout.ratio));
    layout.cluster_count = static_cast<uint32_t>(
        std::min<uint64_t>((layout.total - layout.data_start) / layout.cluster_sectors, MAX_CLUSTERS));
    layout.root_cluster = ROOT_CLUSTER.get(boot);
    const uint64_t fat_end = (layout.fats.first + layout.fats.length) * SECTOR_SIZE;
    const bool fat_covers_clusters =
        layout.fats.first * SECTOR_SIZE + (uint64_t{layout.cluster_count} + fat::FIRST_CLUSTER) * 4 <= fat_end;
    if (!fat_covers_clusters)
        return refused(FsError::Corrupt, why,
                       base::format("FAT başına {} sektör, {} kümeye yetmiyor", SECTORS_PER_FAT.get(boot),
                                    layout.cluster_count));
    if (layout.root_cluster < fat::FIRST_CLUSTER || layout.root_cluster >= fat::FIRST_CLUSTER + layout.cluster_count)
        return refused(FsError::Corrupt, why,
                       base::format("kök dizinin kümesi {} birimin dışında ({} küme)", layout.root_cluster,
                                    layout.cluster_count));
    return layout;
}

// Reads the volume by one layout, straight from the device.
class Reading {
public:
    Reading(Device& device, const Layout& layout) : device_(device), layout_(layout) {}

    std::optional<BootSector> sector(uint64_t number) {
        BootSector bytes{};
        if (number >= device_.sectors() || !device_.read(number, bytes))
            return std::nullopt;
        return bytes;
    }

    std::optional<uint32_t> link(Cluster cluster) {
        const uint64_t position = uint64_t{cluster} * 4;
        const auto bytes = sector(layout_.fats.first + position / SECTOR_SIZE);
        if (!bytes)
            return std::nullopt;
        return base::load_le<uint32_t>(*bytes, position % SECTOR_SIZE) & FAT_ENTRY_MASK;
    }

    bool contains(uint32_t cluster) const {
        return cluster >= fat::FIRST_CLUSTER && cluster < fat::FIRST_CLUSTER + layout_.cluster_count;
    }

    uint64_t first_sector(Cluster cluster) const {
        return layout_.data_start + uint64_t{cluster - fat::FIRST_CLUSTER} * layout_.cluster_sectors;
    }

    // How many clusters the chain from `first` holds, counting no further than `limit` + 1.
    uint64_t chain_length(Cluster first, uint64_t limit) {
        uint64_t length = 0;
        for (uint32_t cluster = first; contains(cluster) && length <= limit; ++length) {
            const auto next = link(cluster);
            if (!next || *next >= FAT_FIRST_END_MARK || *next < fat::FIRST_CLUSTER)
                return length + 1;
            cluster = *next;
        }
        return length;
    }

private:
    Device& device_;
    const Layout& layout_;
};

bool starts_like_a_fat(base::Bytes sector, uint8_t media) {
    const uint32_t first = base::load_le<uint32_t>(sector) & FAT_ENTRY_MASK;
    const uint32_t second = base::load_le<uint32_t>(sector, 4) & FAT_ENTRY_MASK;
    return first == (MEDIA_ENTRY | media) && (second | END_MARK_FLAGS) == FAT_END_OF_CHAIN;
}

// What is weighed of a layout: the structures that only a wrong layout misplaces (FAT copies, the data area, the root
// and the "." of its subdirectories), or the files' chains against their sizes, which tell two cluster sizes apart
// but also differ wherever ordinary damage cut or joined a chain.
enum class Evidence { Structures, Files };

// What in the volume goes against reading it by this layout: FAT copies that do not start as a FAT, a data area that
// does, a root whose cluster is free, subdirectories whose "." is not where the layout puts them; or, as evidence of
// files, files whose chains are longer or shorter than their sizes take at the layout's cluster size. Nothing when
// all agree.
std::optional<std::string> contradiction(Device& device, const BootSector& boot, const Layout& layout,
                                         Evidence evidence) {
    using namespace boot_sector;
    Reading reading{device, layout};
    const uint8_t media = MEDIA.get(boot);
    if (!std::has_single_bit(layout.cluster_sectors))
        return base::format("küme başına {} sektör", SECTORS_PER_CLUSTER.get(boot));
    const bool structures = evidence == Evidence::Structures;
    for (uint32_t copy = 0; structures && copy < layout.fats.copies; ++copy) {
        const auto start = reading.sector(layout.fats.first + copy * layout.fats.length);
        if (!start || !starts_like_a_fat(*start, media))
            return base::format("{}. FAT kopyası FAT gibi başlamıyor", copy + 1);
    }
    if (const auto data = reading.sector(layout.data_start); structures && (!data || starts_like_a_fat(*data, media)))
        return std::string{"veri alanı bir FAT kopyası ile başlıyor"};
    const auto root_link = reading.link(layout.root_cluster);
    if (structures && (!root_link || *root_link == FAT_FREE || *root_link == FAT_BAD))
        return base::format("kök dizinin kümesi {} boş işaretli", layout.root_cluster);

    const uint64_t cluster_bytes = layout.cluster_sectors * SECTOR_SIZE;
    const uint64_t root_sectors = std::min(layout.cluster_sectors, WEIGHED_ROOT_SECTORS);
    for (uint64_t sector = 0; sector < root_sectors; ++sector) {
        const auto slots = reading.sector(reading.first_sector(layout.root_cluster) + sector);
        if (!slots)
            return std::string{"kök dizin okunamıyor"};
        for (size_t offset = 0; offset < SECTOR_SIZE; offset += fat::SLOT_SIZE) {
            const base::Bytes slot = std::span{*slots}.subspan(offset, fat::SLOT_SIZE);
            const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
            if (slot.front() == fat::END_OF_DIRECTORY)
                return std::nullopt;
            if (slot.front() == short_slot::DELETED || attributes == long_slot::ATTRIBUTES_VALUE ||
                attributes & fat::attribute::VOLUME_LABEL)
                continue;
            const ShortName short_name = *base::Reader{slot}.array<sizeof(ShortName)>();
            const std::string name = short_name_text(short_name);
            if (structures && (short_name == *exact_short_name(".") || short_name == *exact_short_name("..")))
                return base::format("kök dizinde '{}' kaydı var", name);
            const Cluster first = uint32_t{short_slot::CLUSTER_HIGH.get(slot)} << 16 | short_slot::CLUSTER_LOW.get(slot);
            if (!reading.contains(first) || structures != bool(attributes & fat::attribute::DIRECTORY))
                continue;
            if (structures) {
                const auto own = reading.sector(reading.first_sector(first));
                const ShortName dot = *exact_short_name(".");
                const bool found = own && std::ranges::equal(std::span{*own}.first(dot.size()), dot) &&
                                   short_slot::CLUSTER_LOW.get(*own) == (first & 0xFFFF) &&
                                   short_slot::CLUSTER_HIGH.get(*own) == first >> 16;
                if (!found)
                    return base::format("'{}' dizininin '.' kaydı yerinde değil", name);
                continue;
            }
            const uint64_t wanted = (uint64_t{short_slot::SIZE.get(slot)} + cluster_bytes - 1) / cluster_bytes;
            if (wanted == 0 || wanted > WEIGHED_CHAIN)
                continue;
            if (const uint64_t length = reading.chain_length(first, wanted); length != wanted)
                return base::format("'{}' dosyası {} küme olmalı, zinciri {} küme", name, wanted, length);
        }
    }
    return std::nullopt;
}

// A sector of the reserved area that holds a copy, at the volume's sector size.
bool in_reserved_area(const BootSector& boot, uint64_t sector) {
    using namespace boot_sector;
    return sector != 0 && sector < RESERVED_SECTORS.get(boot);
}

// The root's volume label, when its first sector holds one.
std::optional<ShortName> root_label(Device& device, const Layout& layout) {
    Reading reading{device, layout};
    const auto slots = reading.sector(reading.first_sector(layout.root_cluster));
    for (size_t offset = 0; slots && offset < SECTOR_SIZE; offset += fat::SLOT_SIZE) {
        const base::Bytes slot = std::span{*slots}.subspan(offset, fat::SLOT_SIZE);
        if (slot.front() == fat::END_OF_DIRECTORY)
            break;
        const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
        if (slot.front() != short_slot::DELETED && attributes != long_slot::ATTRIBUTES_VALUE &&
            attributes & fat::attribute::VOLUME_LABEL)
            return *base::Reader{slot}.array<sizeof(ShortName)>();
    }
    return std::nullopt;
}

// How many of the things that a boot sector says besides its layout agree with what surrounds it: its copy where
// the copy lies; no 16-bit FAT size, which would make it a FAT16 volume's; the media byte that the FAT repeats; an
// FSInfo sector with its signatures; the signature that makes its label and serial number count; no mark of a
// volume left in use; and the root's label.
int agreement(Device& device, const BootSector& boot, uint64_t copy_sector, const Layout& layout) {
    using namespace boot_sector;
    constexpr uint8_t LABELLED = 0x29;
    constexpr size_t IN_USE_MARK = 65;
    BootSector bytes{};
    const uint64_t info = INFO_SECTOR.get(boot) * layout.ratio;
    const auto label = root_label(device, layout);
    return int{BACKUP_SECTOR.get(boot) * layout.ratio == copy_sector} + int{FAT_SIZE_16.get(boot) == 0} +
           int{device.read(layout.fats.first, bytes) && starts_like_a_fat(bytes, MEDIA.get(boot))} +
           int{info != 0 && info < layout.fats.first && device.read(info, bytes) &&
               info_sector::LEAD_SIGNATURE.get(bytes) == info_sector::LEAD_SIGNATURE_VALUE &&
               info_sector::TRAIL_SIGNATURE.get(bytes) == info_sector::TRAIL_SIGNATURE_VALUE} +
           int{EXTENDED_SIGNATURE.get(boot) == LABELLED} + int{boot[IN_USE_MARK] == 0} +
           int{!label || std::ranges::equal(*label, std::span{boot}.subspan(LABEL_OFFSET, LABEL_SIZE))};
}

// Two layouts that place everything alike, and differ at most in sectors past the last cluster.
bool same_clusters(const Layout& first, const Layout& second) {
    Layout other = second;
    other.total = first.total;
    return first == other;
}

} // namespace

std::optional<Layout> layout_of(const BootSector& boot, uint64_t sectors) {
    const auto layout = checked_layout(boot, sectors);
    return layout ? std::optional{*layout} : std::nullopt;
}

Result<BootChoice> choose_boot_sector(Device& device, std::string* why) {
    using namespace boot_sector;
    using fat::refused;
    BootChoice choice{};
    if (!device.read(0, choice.main))
        return refused(FsError::Io, why, "önyükleme kesimi okunamadı");
    choice.boot = choice.main;
    std::string main_fault;
    const Result<Layout> main = checked_layout(choice.main, device.sectors(), &main_fault);

    // Where the boot sector says, or where formatters put it at the volume's sector size, or at any when that is
    // damaged too.
    std::vector<uint64_t> places;
    const uint64_t main_ratio = BYTES_PER_SECTOR.get(choice.main) / SECTOR_SIZE;
    const bool ratio_known = main.has_value() || (std::has_single_bit(main_ratio) && main_ratio <= 8);
    if (ratio_known && in_reserved_area(choice.main, BACKUP_SECTOR.get(choice.main)))
        places.push_back(BACKUP_SECTOR.get(choice.main) * main_ratio);
    for (const uint64_t ratio : {uint64_t{1}, uint64_t{2}, uint64_t{4}, uint64_t{8}}) {
        if (!ratio_known || ratio == main_ratio)
            places.push_back(USUAL_COPY_SECTOR * ratio);
    }
    for (const uint64_t place : places) {
        BootSector copy{};
        if (place < device.sectors() && device.read(place, copy) && is_fat32(copy)) {
            choice.copy_sector = place;
            choice.copy = copy;
            break;
        }
    }
    // A formatter may be asked to put the copy anywhere in the reserved area; where the boot sector's field lost the
    // place, the copy that names its own place is found by a look through the first sectors of that area.
    // A boot sector refused for its layout may have lost the reserved count itself, so then the look goes as far as
    // any formatter puts the copy.
    const uint64_t searched =
        main ? std::min<uint64_t>(RESERVED_SECTORS.get(choice.main), SEARCHED_RESERVED_SECTORS) : SEARCHED_RESERVED_SECTORS;
    for (uint64_t sector = 1; !choice.copy && ratio_known && sector < searched; ++sector) {
        BootSector copy{};
        const uint64_t place = sector * main_ratio;
        if (place < device.sectors() && device.read(place, copy) && is_fat32(copy) &&
            BACKUP_SECTOR.get(copy) == sector) {
            choice.copy_sector = place;
            choice.copy = copy;
        }
    }
    if (!choice.copy_sector && ratio_known && in_reserved_area(choice.main, BACKUP_SECTOR.get(choice.main)) &&
        BACKUP_SECTOR.get(choice.main) != INFO_SECTOR.get(choice.main))
        choice.copy_sector = BACKUP_SECTOR.get(choice.main) * main_ratio;

    // Where the first is refused and the copy cannot stand in, the line says why of both.
    const auto refuse_main = [&](std::string_view copy) {
        return refused(main.error(), why, base::format("önyükleme kesimi: {}; {}", main_fault, copy));
    };
    if (!choice.copy || *choice.copy == choice.main) {
        if (!main)
            return refuse_main(choice.copy ? "yedeği de aynı" : "sağlam yedeği yok");
        return choice;
    }

    std::string copy_fault;
    const Result<Layout> copy = checked_layout(*choice.copy, device.sectors(), &copy_fault);
    const auto take_copy = [&] {
        choice.boot = *choice.copy;
        choice.from_copy = true;
        return choice;
    };
    if (!copy) {
        if (!main)
            return refuse_main(base::format("yedeği (sektör {}): {}", *choice.copy_sector, copy_fault));
        return choice;
    }
    // With nothing to weigh it against, the copy is taken unless its layout misplaces the volume's structures.
    if (!main) {
        choice.fault = main.error() == FsError::NotSupported ? "tanınmıyor" : "birimin dışını gösteriyor";
        if (const auto against_copy = contradiction(device, *choice.copy, *copy, Evidence::Structures))
            return refuse_main(
                base::format("yedeği (sektör {}) birimle uyuşmuyor ({})", *choice.copy_sector, *against_copy));
        return take_copy();
    }
    // The two differ in what the layout leaves out, as when one of them was damaged there: the one that agrees
    // with more of what surrounds it is kept. Damage strikes one sector, and nothing but a formatter writes the copy,
    // so between equals the copy is kept.
    if (same_clusters(*main, *copy)) {
        const int main_agrees = agreement(device, choice.main, *choice.copy_sector, *main);
        const int copy_agrees = agreement(device, *choice.copy, *choice.copy_sector, *copy);
        const bool whole_device = main->total != copy->total && (main->total == device.sectors()) !=
                                                                    (copy->total == device.sectors());
        choice.fault = "yedeğinden farklı";
        if (whole_device)
            return copy->total == device.sectors() ? take_copy() : choice;
        return copy_agrees >= main_agrees ? take_copy() : choice;
    }

    // The structures first, then the files: the files decide only between layouts that both place the structures,
    // and where both layouts meet a file whose chain disagrees, the files decide nothing.
    for (const Evidence evidence : {Evidence::Structures, Evidence::Files}) {
        const auto against_main = contradiction(device, choice.main, *main, evidence);
        const auto against_copy = contradiction(device, *choice.copy, *copy, evidence);
        if (against_main && !against_copy) {
            choice.fault = base::format("birimle uyuşmuyor ({})", *against_main);
            return take_copy();
        }
        if (!against_main && against_copy)
            return choice;
        if (against_main && evidence == Evidence::Structures)
            return refused(FsError::Corrupt, why,
                           base::format("önyükleme kesimi de yedeği (sektör {}) de birimle uyuşmuyor ({}; {})",
                                        *choice.copy_sector, *against_main, *against_copy));
    }
    // Two that differ only in the volume's length: a formatter gives it all of its device.
    Layout resized = *copy;
    resized.total = main->total;
    resized.cluster_count = main->cluster_count;
    if (resized == *main && (main->total == device.sectors()) != (copy->total == device.sectors())) {
        choice.fault = "yedeğinden farklı";
        return copy->total == device.sectors() ? take_copy() : choice;
    }
    choice.doubt = base::format("önyükleme kesimi ile yedeği (sektör {}) farklı düzen gösteriyor ve birim ikisine de "
                                "uyuyor",
                                *choice.copy_sector);
    return choice;
}

} // namespace fs::fat32

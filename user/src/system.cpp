#include "user/src/system.h"

#include "base/format.h"
#include "base/math.h"
#include "base/number.h"
#include "base/text.h"
#include "user/src/sys.h"

namespace kovra::system {

Storage Storage::parse(std::string_view listing) {
    const auto number = [](std::string_view field) { return base::parse<uint64_t>(field).value_or(0); };
    const auto spaced = [](std::string_view field) { return base::replace_all(field, "_", " "); };

    Storage found;
    for (const std::string_view line : base::lines(listing)) {
        const auto words = base::words(line);
        const std::vector<std::string> field(words.begin(), words.end());
        if (field.size() == 5 && field[0] == "disk")
            found.disks.push_back({field[1], number(field[2]), field[3] == "1", spaced(field[4])});
        else if (field.size() == 6 && field[0] == "part")
            found.parts.push_back({field[1], field[2], number(field[3]), field[4], field[5]});
        else if (field.size() == 5 && field[0] == "mount")
            found.mounts.push_back({field[1], field[2], field[3], spaced(field[4])});
    }
    return found;
}

std::string Storage::disk_of(std::string_view device) const {
    const auto part = std::ranges::find(parts, device, &Part::name);
    return part == parts.end() ? std::string(device) : part->disk;
}

std::vector<Mount> Storage::disk_mounts(std::string_view disk) const {
    std::vector<Mount> of_disk = mounts;
    std::erase_if(of_disk, [&](const Mount& mount) { return disk_of(mount.device) != disk; });
    return of_disk;
}

Storage storage() {
    return Storage::parse(sys::info(abi::InfoSelector::Storage).value_or(""));
}

std::string size_text(uint64_t bytes) {
    if (bytes < base::GIB)
        return base::format("{} MiB", bytes / base::MIB);
    return base::format("{}.{} GiB", bytes / base::GIB, bytes % base::GIB * 10 / base::GIB);
}

} // namespace kovra::system

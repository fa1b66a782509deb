// The installer's partition table and two formatters, applied to a plain file.
#include "base/format.h"

#include "base/number.h"
#include "storage/partition_format.h"
#include "tests/probe/probe.h"
#include "user/src/fat.h"
#include "user/src/gpt.h"

namespace {

probe::Outcome format(probe::Arguments arguments) {
    const std::string_view kind = arguments[0];
    const std::string_view path = arguments[1];
    kovra::blockdev::BlockFile device{
        TRY_OR(kovra::fs::File::open(path, abi::OPEN_READ | abi::OPEN_WRITE), "cannot open the image"),
        kovra::fs::stat(path)->size / kovra::blockdev::UNIT,
        TRY_OR(base::parse<uint64_t>(arguments[2]), "the sector size is no number")};

    if (kind == "fat32") {
        TRY(kovra::fat::format(device));
        return {};
    }
    if (kind == "ext2")
        return kovra::blockdev::format_ext2(device).transform_error(
            [](auto error) { return base::format("{}", error); });
    if (kind != "gpt")
        return std::unexpected("unknown format");

    const kovra::gpt::PartitionSpec partitions[] = {{131'072, storage::gpt::EFI_SYSTEM, "EFI"},
                                                    {std::nullopt, storage::gpt::LINUX_ROOT, "KOVRA"}};
    TRY_OR(kovra::gpt::write(device, partitions), "the partitions do not fit");
    return {};
}

const probe::Command COMMAND{"format", "gpt|fat32|ext2 IMAGE SECTOR_SIZE", 3, format};

} // namespace

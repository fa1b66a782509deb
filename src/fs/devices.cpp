#include "fs/devices.h"

#include "base/math.h"
#include "base/text.h"
#include "base/try.h"
#include "drivers/audio/audio.h"
#include "fs/mount.h"
#include "fs/path.h"
#include "storage/registry.h"
#include "storage/unaligned.h"

namespace fs {
namespace {

using storage::DeviceHandle;

constexpr uint16_t DISK_MODE = 0600;
constexpr uint16_t PUBLIC_MODE = 0666;

struct NamedNode {
    std::string_view name;
    DeviceNode node;
};

std::vector<NamedNode> character_devices() {
    std::vector<NamedNode> nodes{{"null", NullDevice{}}, {"zero", ZeroDevice{}}};
    if (drivers::audio::has_output())
        nodes.push_back({"dsp", SoundDevice{}});
    return nodes;
}

// How much of a request lies before the end of the disk.
uint64_t part_inside(const DeviceHandle& disk, uint64_t position, uint64_t length) {
    return std::min(length, base::saturating_sub(device_size(disk), position));
}

} // namespace

bool is_device_path(std::string_view path) {
    return path == DEVICE_DIRECTORY || is_below(path, DEVICE_DIRECTORY);
}

std::optional<DeviceNode> device_node(std::string_view path) {
    const std::string_view name = TRY(base::strip_prefix(path, "/dev/"));
    for (const NamedNode& device : character_devices()) {
        if (device.name == name)
            return device.node;
    }

    const DeviceHandle disk = block_device(name);
    return disk ? std::optional<DeviceNode>{disk} : std::nullopt;
}

Metadata dev_dir_meta() {
    return synthetic_directory(last_name(DEVICE_DIRECTORY));
}

Metadata device_meta(std::string_view name, const DeviceNode& node) {
    return {.name = std::string{name},
            .size = device_size(node),
            .mode = std::holds_alternative<DeviceHandle>(node) ? DISK_MODE : PUBLIC_MODE,
            .kind = Kind::Device};
}

std::vector<Metadata> list_devices() {
    std::vector<Metadata> listing;
    for (const NamedNode& device : character_devices())
        listing.push_back(device_meta(device.name, device.node));

    // A disk without partitions is in both registries.
    for (const auto& devices : {storage::disks(), storage::volumes()}) {
        for (const DeviceHandle& device : devices) {
            if (!std::ranges::contains(listing, device->name(), &Metadata::name))
                listing.push_back(device_meta(device->name(), device));
        }
    }
    return listing;
}

uint64_t device_size(const DeviceNode& node) {
    const auto* disk = std::get_if<DeviceHandle>(&node);
    return disk ? base::saturating_mul((*disk)->sectors(), SECTOR_SIZE) : 0;
}

Result<uint64_t> read_device(const DeviceNode& node, uint64_t position, base::MutableBytes buffer) {
    if (std::holds_alternative<ZeroDevice>(node)) {
        std::ranges::fill(buffer, 0);
        return buffer.size();
    }

    const auto* disk = std::get_if<DeviceHandle>(&node);
    const uint64_t count = disk ? part_inside(*disk, position, buffer.size()) : 0;
    if (count > 0 && !storage::read_unaligned(**disk, SECTOR_SIZE, position, buffer.first(count)))
        return std::unexpected(FsError::Io);
    return count;
}

Result<uint64_t> write_device(const DeviceNode& node, uint64_t position, base::Bytes bytes) {
    if (std::holds_alternative<SoundDevice>(node)) {
        // Nothing taken means that the output went away (a speaker pulled out), not that anything is full.
        const uint64_t taken = drivers::audio::write(bytes);
        if (taken == 0 && !bytes.empty() && !drivers::audio::has_output())
            return std::unexpected(FsError::NoDevice);
        return taken;
    }

    const auto* disk = std::get_if<DeviceHandle>(&node);
    if (!disk)
        return bytes.size();
    if (position >= device_size(node))
        return std::unexpected(FsError::NoSpace);

    const uint64_t count = part_inside(*disk, position, bytes.size());
    if (!storage::write_unaligned(**disk, SECTOR_SIZE, position, bytes.first(count)))
        return std::unexpected(FsError::Io);
    return count;
}

} // namespace fs

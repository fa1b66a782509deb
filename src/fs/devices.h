// The directory /dev, which exists on no volume: null, zero, the sound output, and a node for each disk and partition.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "fs/error.h"
#include "fs/metadata.h"
#include "storage/block_device.h"

namespace fs {

inline constexpr std::string_view DEVICE_DIRECTORY = "/dev";

struct NullDevice {};
struct ZeroDevice {};
struct SoundDevice {};
using DeviceNode = std::variant<NullDevice, ZeroDevice, SoundDevice, storage::DeviceHandle>;

// Whether the path is /dev or lies below it.
bool is_device_path(std::string_view path);

// Where no entry may be made, removed or renamed. The test is on the text, so it covers names such as /devices too.
inline bool is_reserved_for_devices(std::string_view path) {
    return path.starts_with(DEVICE_DIRECTORY);
}

std::optional<DeviceNode> device_node(std::string_view path);

Metadata dev_dir_meta();
Metadata device_meta(std::string_view name, const DeviceNode& node);
std::vector<Metadata> list_devices();

uint64_t device_size(const DeviceNode& node);
Result<uint64_t> read_device(const DeviceNode& node, uint64_t position, base::MutableBytes buffer);
Result<uint64_t> write_device(const DeviceNode& node, uint64_t position, base::Bytes bytes);

} // namespace fs

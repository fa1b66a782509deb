// The list of what a backup holds, sealed beside it: its random id and every folder and file with its mode, owners,
// size and the tag of its sealed copy. A restore believes this list, never the medium: only the folders it names are
// made, owners and modes come from it, and a copy that it does not name, or names differently, is not taken back.
// This also runs on the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::rescue {

using BackupId = std::array<uint8_t, 16>;

// The label of the list's own seal. Those of the files begin with the id's digits, those of older backups with
// "kovra-backup-", so that no sealed file can pass for another kind.
constexpr std::string_view MANIFEST_LABEL = "manifest";

struct BackupEntry {
    std::string path; // in the system, absolute and normal
    bool directory = false;
    uint16_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint64_t size = 0;   // of the contents, for a file
    std::string tag = {}; // the sealed copy's tag in hex, for a file
};

struct BackupManifest {
    BackupId id{};
    std::vector<BackupEntry> entries; // every folder before what it holds
};

// What a file of this backup is sealed for: the backup, and the file's place in the system.
std::string file_label(const BackupId& id, std::string_view path);

std::string format_manifest(const BackupManifest& manifest);

// Nothing unless every line is sound: each path lies in one of `roots` (which are folders) or below, stands once, is
// written in its normal form, and has its folder named before it.
std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots);

} // namespace kernel::rescue

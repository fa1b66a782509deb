// The list is text: a head line, the id, then one line for each entry, "d MODE UID GID PATH" for a folder and
// "f MODE UID GID SIZE TAG PATH" for a file. The path comes last, with "%", control characters and DEL written as
// "%XX", so that no name can begin another line. A line is sound only when writing its entry gives it back exactly.
#include "kernel/rescue/manifest.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "crypto/hex.h"
#include "fs/path.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view HEAD = "kovra-backup 2";
constexpr std::string_view ID_PREFIX = "id ";
constexpr size_t MAX_DEPTH = 64;

bool needs_escape(char character) {
    return character == '%' || uint8_t(character) < 0x20 || character == 0x7F;
}

std::string escaped(std::string_view path) {
    std::string text;
    for (const char character : path) {
        if (needs_escape(character))
            base::append(text, "%{:02X}", uint8_t(character));
        else
            text += character;
    }
    return text;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string path;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            path += text[index];
            continue;
        }
        const auto value = index + 2 < text.size() ? base::parse<uint8_t>(text.substr(index + 1, 2), 16) : std::nullopt;
        if (!value)
            return std::nullopt;
        path += char(*value);
        index += 2;
    }
    return path;
}

std::string line_of(const BackupEntry& entry) {
    if (entry.directory)
        return base::format("d {:04o} {} {} {}", entry.mode, entry.uid, entry.gid, escaped(entry.path));
    return base::format("f {:04o} {} {} {} {} {}", entry.mode, entry.uid, entry.gid, entry.size, entry.tag,
                        escaped(entry.path));
}

std::optional<BackupEntry> entry_of(std::string_view line) {
    const auto fields = base::split(line, " ");
    if (fields.size() < 5 || (fields[0] != "d" && fields[0] != "f"))
        return std::nullopt;

    BackupEntry entry{.directory = fields[0] == "d"};
    const size_t path_field = entry.directory ? 4 : 6;
    if (fields.size() <= path_field)
        return std::nullopt;
    const auto mode = base::parse<uint16_t>(fields[1], 8);
    const auto uid = base::parse<uint32_t>(fields[2]);
    const auto gid = base::parse<uint32_t>(fields[3]);
    const auto size = entry.directory ? std::optional<uint64_t>{0} : base::parse<uint64_t>(fields[4]);
    // The path is the rest of the line, spaces and all.
    const size_t path_start = size_t(fields[path_field].data() - line.data());
    auto path = unescaped(line.substr(path_start));
    if (!mode || *mode > 07777 || !uid || !gid || !size || !path)
        return std::nullopt;

    entry.mode = *mode;
    entry.uid = *uid;
    entry.gid = *gid;
    entry.size = *size;
    entry.path = std::move(*path);
    if (!entry.directory)
        entry.tag = std::string{fields[5]};
    if (line_of(entry) != line || (!entry.directory && !crypto::from_hex(entry.tag)))
        return std::nullopt;
    return entry;
}

bool is_root(std::string_view path, std::span<const std::string_view> roots) {
    return std::ranges::contains(roots, path);
}

// In its normal form, in a root or below one, and not too deep to walk.
bool is_sound_place(std::string_view path, std::span<const std::string_view> roots) {
    const auto within = [&](std::string_view root) { return path == root || fs::is_below(path, root); };
    return fs::is_plain_path(path) && std::ranges::any_of(roots, within) &&
           fs::components(path).size() <= MAX_DEPTH;
}

} // namespace

std::string file_label(const BackupId& id, std::string_view path) {
    return base::format("{}{}", crypto::to_hex(id), path);
}

std::string format_manifest(const BackupManifest& manifest) {
    std::string text = base::format("{}\n{}{}\n", HEAD, ID_PREFIX, crypto::to_hex(manifest.id));
    for (const BackupEntry& entry : manifest.entries)
        base::append(text, "{}\n", line_of(entry));
    return text;
}

std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots) {
    const auto lines = base::lines(text);
    if (lines.size() < 2 || lines[0] != HEAD || !lines[1].starts_with(ID_PREFIX))
        return std::nullopt;

    BackupManifest manifest;
    const auto id = crypto::from_hex(lines[1].substr(ID_PREFIX.size()));
    if (!id || id->size() != manifest.id.size())
        return std::nullopt;
    std::ranges::copy(*id, manifest.id.begin());

    std::set<std::string, std::less<>> folders, seen;
    for (const std::string_view line : std::span{lines}.subspan(2)) {
        auto entry = entry_of(line);
        if (!entry || !is_sound_place(entry->path, roots) || !seen.insert(entry->path).second)
            return std::nullopt;
        if (is_root(entry->path, roots) ? !entry->directory : !folders.contains(fs::split(entry->path)->parent))
            return std::nullopt;
        if (entry->directory)
            folders.insert(entry->path);
        manifest.entries.push_back(std::move(*entry));
    }
    return manifest;
}

} // namespace kernel::rescue

// The list is text: a head line, the mark ("backup NUMBER ID TIME", where a time is "-" without a clock; a list of
// the first kind has "id ID" alone), then one line for each entry, "d MODE UID GID PATH" for a folder and
// "f MODE UID GID SIZE TAG COPY PATH" for a file ("f MODE UID GID SIZE TAG PATH" in the older kinds, whose copies lie
// under their real names). The path comes last, with "%", control characters and DEL written as
// "%XX", so that no name can begin another line. A line is sound only when writing its entry gives it back exactly.
#include "kernel/rescue/manifest.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "crypto/hex.h"
#include "fs/path.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view HEADS[] = {"kovra-backup 2", "kovra-backup 3", "kovra-backup 4"}; // by kind
constexpr std::string_view LABELS[] = {"manifest", "manifest 3", "manifest 4"};
constexpr uint64_t COPIES_PER_FOLDER = 1024;
constexpr std::string_view MARK_PREFIX = "backup ";
constexpr std::string_view ID_PREFIX = "id ";
constexpr std::string_view MADE_PREFIX = "made ";
constexpr std::string_view RESTORED_PREFIX = "restored ";
constexpr std::string_view NO_TIME = "-";
constexpr std::string_view TIME_PATTERN = "0000-00-00 00:00:00";

std::optional<BackupId> id_of(std::string_view hex) {
    const auto bytes = crypto::from_hex(hex);
    BackupId id;
    if (!bytes || bytes->size() != id.size())
        return std::nullopt;
    std::ranges::copy(*bytes, id.begin());
    return id;
}

std::string mark_text(const BackupMark& mark) {
    return base::format("{} {} {}", mark.number, crypto::to_hex(mark.id), mark.made.empty() ? NO_TIME : mark.made);
}

// "NUMBER ID TIME", as `mark_text` writes it and nothing else.
std::optional<BackupMark> mark_of(std::string_view text) {
    const auto fields = base::split(text, " ");
    if (fields.size() < 3)
        return std::nullopt;
    const auto number = base::parse<uint64_t>(fields[0]);
    const auto id = id_of(fields[1]);
    const std::string_view time = text.substr(size_t(fields[2].data() - text.data()));
    const auto made = time == NO_TIME ? std::optional<std::string>{""} : checked_time(time);
    if (!number || !id || !made)
        return std::nullopt;
    BackupMark mark{*id, *number, *std::move(made)};
    if (mark_text(mark) != text)
        return std::nullopt;
    return mark;
}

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

std::string line_of(const BackupEntry& entry, ListKind kind) {
    if (entry.directory)
        return base::format("d {:04o} {} {} {}", entry.mode, entry.uid, entry.gid, escaped(entry.path));
    if (kind != ListKind::Stored)
        return base::format("f {:04o} {} {} {} {} {}", entry.mode, entry.uid, entry.gid, entry.size, entry.tag,
                            escaped(entry.path));
    return base::format("f {:04o} {} {} {} {} {} {}", entry.mode, entry.uid, entry.gid, entry.size, entry.tag,
                        entry.copy, escaped(entry.path));
}

std::optional<BackupEntry> entry_of(std::string_view line, ListKind kind) {
    const auto fields = base::split(line, " ");
    if (fields.size() < 5 || (fields[0] != "d" && fields[0] != "f"))
        return std::nullopt;

    BackupEntry entry{.directory = fields[0] == "d"};
    const bool stored = !entry.directory && kind == ListKind::Stored;
    const size_t path_field = entry.directory ? 4 : stored ? 7 : 6;
    if (fields.size() <= path_field)
        return std::nullopt;
    const auto mode = base::parse<uint16_t>(fields[1], 8);
    const auto uid = base::parse<uint32_t>(fields[2]);
    const auto gid = base::parse<uint32_t>(fields[3]);
    const auto size = entry.directory ? std::optional<uint64_t>{0} : base::parse<uint64_t>(fields[4]);
    const auto copy = stored ? base::parse<uint64_t>(fields[6]) : std::optional<uint64_t>{0};
    // The path is the rest of the line, spaces and all.
    const size_t path_start = size_t(fields[path_field].data() - line.data());
    auto path = unescaped(line.substr(path_start));
    if (!mode || *mode > 07777 || !uid || !gid || !size || !copy || !path)
        return std::nullopt;

    entry.mode = *mode;
    entry.uid = *uid;
    entry.gid = *gid;
    entry.size = *size;
    entry.copy = *copy;
    entry.path = std::move(*path);
    if (!entry.directory)
        entry.tag = std::string{fields[5]};
    if (line_of(entry, kind) != line || (!entry.directory && !crypto::from_hex(entry.tag)))
        return std::nullopt;
    return entry;
}

bool is_root(std::string_view path, std::span<const std::string_view> roots) {
    return std::ranges::contains(roots, path);
}

// In its normal form, and in a root or below one. The walks that write and read a backup go to any depth.
bool is_sound_place(std::string_view path, std::span<const std::string_view> roots) {
    const auto within = [&](std::string_view root) { return path == root || fs::is_below(path, root); };
    return fs::is_plain_path(path) && std::ranges::any_of(roots, within);
}

} // namespace

std::string file_label(const BackupId& id, std::string_view path) {
    return base::format("{}{}", crypto::to_hex(id), path);
}

std::string_view manifest_label(ListKind kind) {
    return LABELS[size_t(kind)];
}

std::string copy_place(uint64_t copy) {
    return base::format("data/{}/{}", copy / COPIES_PER_FOLDER, copy);
}

std::string format_manifest(const BackupManifest& manifest) {
    std::string text =
        base::format("{}\n{}{}\n", HEADS[size_t(ListKind::Stored)], MARK_PREFIX, mark_text(manifest.mark));
    for (const BackupEntry& entry : manifest.entries)
        base::append(text, "{}\n", line_of(entry, ListKind::Stored));
    return text;
}

ListBudget::ListBudget(const BackupMark& mark, uint64_t bound)
    : bound_(bound), head_(format_manifest({.mark = mark}).size()), owners_{{}} {}

std::string_view ListBudget::owner_of(std::string_view path) {
    constexpr std::string_view HOMES = "/home/";
    if (!path.starts_with(HOMES))
        return {};
    return path.substr(0, path.find('/', HOMES.size()));
}

uint64_t ListBudget::most_bytes(std::string_view path, bool directory) {
    const BackupEntry widest{.directory = directory,
                             .mode = 07777,
                             .uid = UINT32_MAX,
                             .gid = UINT32_MAX,
                             .size = UINT64_MAX,
                             .tag = directory ? "" : std::string(TAG_DIGITS, '0'),
                             .copy = UINT64_MAX};
    return line_of(widest, ListKind::Stored).size() + 1 + escaped(path).size();
}

ListBudget::Owner& ListBudget::owner(std::string_view path) {
    const std::string_view home = owner_of(path);
    auto found = std::ranges::find(owners_, home, &Owner::home);
    if (found == owners_.end())
        found = owners_.insert(owners_.end(), {.home{home}});
    return *found;
}

void ListBudget::measure(std::string_view path, bool directory) {
    owner(path).measured += most_bytes(path, directory);
}

std::vector<std::string> ListBudget::plan() {
    Owner& system = owners_.front();
    const uint64_t room = bound_ - std::min(bound_, head_ + system.measured);
    std::vector<Owner*> kept;
    uint64_t homes = 0;
    for (Owner& home : std::span{owners_}.subspan(1)) {
        kept.push_back(&home);
        homes += home.measured;
    }
    std::ranges::sort(kept, [](const Owner* one, const Owner* other) {
        return one->measured != other->measured ? one->measured > other->measured : one->home < other->home;
    });

    std::vector<std::string> left_out;
    while (homes > room) {
        left_out.push_back(kept.front()->home);
        homes -= kept.front()->measured;
        kept.erase(kept.begin());
    }
    // What is left over is shared by the system and the kept homes; the system has the rest of the division.
    const uint64_t spare = room - homes, part = spare / (kept.size() + 1);
    for (Owner* home : kept)
        home->allowed = home->measured + part;
    system.allowed = std::min(bound_ - std::min(bound_, head_), system.measured + spare - part * kept.size());
    return left_out;
}

bool ListBudget::take(std::string_view path, bool directory) {
    Owner& charged = owner(path);
    const uint64_t bytes = most_bytes(path, directory);
    if (bytes > charged.allowed - std::min(charged.taken, charged.allowed))
        return false;
    charged.taken += bytes;
    return true;
}

std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots,
                                             ListKind kind) {
    const auto lines = base::lines(text);
    const bool numbered = kind != ListKind::Unnumbered;
    const std::string_view prefix = numbered ? MARK_PREFIX : ID_PREFIX;
    if (lines.size() < 2 || lines[0] != HEADS[size_t(kind)] || !lines[1].starts_with(prefix))
        return std::nullopt;

    BackupManifest manifest;
    const std::string_view mark = lines[1].substr(prefix.size());
    if (numbered)
        manifest.mark = TRY(mark_of(mark));
    else
        manifest.mark.id = TRY(id_of(mark));

    std::set<std::string, std::less<>> folders, seen;
    std::optional<uint64_t> last_copy;
    for (const std::string_view line : std::span{lines}.subspan(2)) {
        auto entry = entry_of(line, kind);
        if (!entry || !is_sound_place(entry->path, roots) || !seen.insert(entry->path).second)
            return std::nullopt;
        if (is_root(entry->path, roots) ? !entry->directory : !folders.contains(fs::split(entry->path)->parent))
            return std::nullopt;
        if (kind == ListKind::Stored && !entry->directory) {
            if (last_copy && entry->copy <= *last_copy)
                return std::nullopt;
            last_copy = entry->copy;
        }
        if (entry->directory)
            folders.insert(entry->path);
        manifest.entries.push_back(std::move(*entry));
    }
    return manifest;
}

std::optional<std::string> checked_time(std::string_view text) {
    const auto fits = [](char pattern, char character) {
        return pattern == '0' ? base::ascii::is_digit(character) : pattern == character;
    };
    if (text.size() != TIME_PATTERN.size() || !std::ranges::equal(TIME_PATTERN, text, fits))
        return std::nullopt;
    return std::string{text};
}

std::string format_history(const BackupHistory& history) {
    std::string text;
    if (history.made)
        base::append(text, "{}{}\n", MADE_PREFIX, mark_text(*history.made));
    if (history.restored)
        base::append(text, "{}{}\n", RESTORED_PREFIX, mark_text(*history.restored));
    return text;
}

BackupHistory parse_history(std::string_view text) {
    BackupHistory history;
    for (const std::string_view line : base::lines(text)) {
        if (line.starts_with(MADE_PREFIX))
            history.made = mark_of(line.substr(MADE_PREFIX.size()));
        else if (line.starts_with(RESTORED_PREFIX))
            history.restored = mark_of(line.substr(RESTORED_PREFIX.size()));
    }
    return history;
}

uint64_t next_number(const BackupHistory& history) {
    return history.made ? history.made->number + 1 : 1;
}

bool is_older(const BackupMark& backup, const BackupHistory& history) {
    return history.made && backup.number < history.made->number;
}

} // namespace kernel::rescue

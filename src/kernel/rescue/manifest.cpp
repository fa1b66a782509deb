// The list is text: a head line, the mark ("backup NUMBER ID TIME", where a time is "-" without a clock; a list of
// the first kind has "id ID" alone), then one line for each entry, "d MODE UID GID PATH" for a folder and
// "f MODE UID GID SIZE TAG PATH" for a file. The path comes last, with "%", control characters and DEL written as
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

constexpr std::string_view HEAD = "kovra-backup 3";
constexpr std::string_view UNNUMBERED_HEAD = "kovra-backup 2";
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

// In its normal form, and in a root or below one. The walks that write and read a backup go to any depth.
bool is_sound_place(std::string_view path, std::span<const std::string_view> roots) {
    const auto within = [&](std::string_view root) { return path == root || fs::is_below(path, root); };
    return fs::is_plain_path(path) && std::ranges::any_of(roots, within);
}

} // namespace

std::string file_label(const BackupId& id, std::string_view path) {
    return base::format("{}{}", crypto::to_hex(id), path);
}

std::string format_manifest(const BackupManifest& manifest) {
    std::string text = base::format("{}\n{}{}\n", HEAD, MARK_PREFIX, mark_text(manifest.mark));
    for (const BackupEntry& entry : manifest.entries)
        base::append(text, "{}\n", line_of(entry));
    return text;
}

ListBudget::ListBudget(const BackupMark& mark, uint64_t bound)
    : bound_(bound), head_(format_manifest({.mark = mark}).size()), taken_(head_) {}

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
                             .tag = directory ? "" : std::string(TAG_DIGITS, '0')};
    return line_of(widest).size() + 1 + escaped(path).size();
}

void ListBudget::measure(std::string_view path, bool directory) {
    const uint64_t bytes = most_bytes(path, directory);
    const std::string_view owner = owner_of(path);
    if (owner.empty()) {
        system_ += bytes;
        return;
    }
    auto home = std::ranges::find(homes_, owner, &std::pair<std::string, uint64_t>::first);
    if (home == homes_.end())
        home = homes_.insert(homes_.end(), {std::string{owner}, 0});
    home->second += bytes;
}

std::vector<std::string> ListBudget::plan() const {
    auto largest_first = homes_;
    std::ranges::sort(largest_first, [](const auto& one, const auto& other) {
        return one.second != other.second ? one.second > other.second : one.first < other.first;
    });
    uint64_t total = head_ + system_;
    for (const auto& [home, bytes] : largest_first)
        total += bytes;

    std::vector<std::string> left_out;
    for (const auto& [home, bytes] : largest_first) {
        if (total <= bound_)
            break;
        left_out.push_back(home);
        total -= bytes;
    }
    return left_out;
}

bool ListBudget::take(std::string_view path, bool directory) {
    const uint64_t bytes = most_bytes(path, directory);
    if (bytes > bound_ - std::min(taken_, bound_))
        return false;
    taken_ += bytes;
    return true;
}

std::optional<BackupManifest> parse_manifest(std::string_view text, std::span<const std::string_view> roots,
                                             bool numbered) {
    const auto lines = base::lines(text);
    const std::string_view prefix = numbered ? MARK_PREFIX : ID_PREFIX;
    if (lines.size() < 2 || lines[0] != (numbered ? HEAD : UNNUMBERED_HEAD) || !lines[1].starts_with(prefix))
        return std::nullopt;

    BackupManifest manifest;
    const std::string_view mark = lines[1].substr(prefix.size());
    if (numbered)
        manifest.mark = TRY(mark_of(mark));
    else
        manifest.mark.id = TRY(id_of(mark));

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

#include "apps/k-player/library.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/math.h"
#include "base/normalization.h"
#include "base/unicode.h"
#include "user/src/fs.h"
#include "user/src/mp3/tags.h"

namespace k_player {
namespace {

namespace fs = kovra::fs;
namespace mp3 = kovra::mp3;

constexpr std::string_view MUSIC_FOLDERS[] = {"Müzik",    "Music",   "İndirilenler", "Downloads",
                                              "Masaüstü", "Desktop", "Belgeler",     "Documents"};
constexpr unsigned MAX_DEPTH = 3;
constexpr size_t MAX_TRACKS = 2000;
constexpr size_t MAX_TAG_BYTES = 256 * base::KIB;

std::string path_in(std::string_view folder, std::string_view name) {
    return std::string{folder}.append(folder.ends_with('/') ? "" : "/").append(name);
}

bool is_mp3_name(std::string_view name) {
    return base::ascii::to_lower(name).ends_with(".mp3");
}

void walk(std::string_view folder, unsigned depth, std::vector<std::string>& paths) {
    for (const fs::DirEntry& entry : fs::read_dir(folder).value_or(std::vector<fs::DirEntry>{})) {
        if (entry.name.starts_with('.') || paths.size() == MAX_TRACKS)
            continue;

        std::string path = path_in(folder, entry.name);
        if (entry.stat.kind == abi::FileKind::Directory && depth > 0)
            walk(path, depth - 1, paths);
        else if (entry.stat.kind == abi::FileKind::File && is_mp3_name(entry.name) &&
                 !std::ranges::contains(paths, path))
            paths.push_back(std::move(path));
    }
}

std::string_view stem_of(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// As many of the bytes as can be read.
std::vector<uint8_t> read_part(const fs::File& file, uint64_t offset, size_t length) {
    std::vector<uint8_t> bytes(length);
    bytes.resize(file.seek(offset) ? file.read_fully(bytes).value_or(0) : 0);
    return bytes;
}

mp3::Tags read_tags(std::string_view path) {
    const kovra::Result<fs::File> file = fs::File::open(path);
    if (!file)
        return {};

    const size_t tag_size = mp3::id3v2_size(read_part(*file, 0, mp3::ID3V2_HEADER_SIZE));
    mp3::Tags tags = mp3::tags(read_part(*file, 0, std::min(tag_size, MAX_TAG_BYTES)), false);
    if (!tags.title.empty())
        return tags;

    if (const auto stat = fs::stat(path); stat && stat->size >= mp3::ID3V1_SIZE)
        tags.fill_from(mp3::tags(read_part(*file, stat->size - mp3::ID3V1_SIZE, mp3::ID3V1_SIZE), false));
    return tags;
}

std::vector<Track> sorted(std::vector<Track> tracks) {
    struct Key {
        std::string artist;
        std::string title;
        size_t index; // keeps tracks that are otherwise equal in the order in which they were found

        auto operator<=>(const Key&) const = default;
    };

    std::vector<Key> keys;
    for (const Track& track : tracks)
        keys.push_back({base::unicode::to_lower(base::unicode::to_nfc(track.artist)),
                        base::unicode::to_lower(base::unicode::to_nfc(track.title)), keys.size()});
    std::ranges::sort(keys);

    std::vector<Track> in_order;
    for (const Key& key : keys)
        in_order.push_back(std::move(tracks[key.index]));
    return in_order;
}

} // namespace

Track read_track(std::string_view path) {
    mp3::Tags tags = read_tags(path);
    if (tags.title.empty())
        tags.title = stem_of(path);
    return {std::string{path}, std::move(tags.title), std::move(tags.artist), std::move(tags.album)};
}

// A folder is found by its name in composed form, whichever form the disk holds it in: a system that writes names
// decomposed has "Mu" and a combining diaeresis where "Müzik" is meant.
std::vector<Track> scan_library(std::string_view home) {
    const std::vector<fs::DirEntry> entries = fs::read_dir(home).value_or(std::vector<fs::DirEntry>{});
    std::vector<std::string> paths;
    for (const std::string_view name : MUSIC_FOLDERS) {
        for (const fs::DirEntry& entry : entries) {
            if (base::unicode::to_nfc(entry.name) == name)
                walk(path_in(home, entry.name), MAX_DEPTH, paths);
        }
    }
    walk(home, 0, paths);

    std::vector<Track> tracks;
    for (const std::string& path : paths)
        tracks.push_back(read_track(path));
    return sorted(std::move(tracks));
}

} // namespace k_player

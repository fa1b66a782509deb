// The music library: the MP3 files in the user's folders, labelled from their tags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k_player {

struct Track {
    std::string path;
    std::string title; // the file's name when the tags have none
    std::string artist;
    std::string album;

    bool operator==(const Track&) const = default;
};

// Sorted by artist and then by title. What cannot be read is passed over.
std::vector<Track> scan_library(std::string_view home);

// Reads only the tags, and never fails.
Track read_track(std::string_view path);

} // namespace k_player

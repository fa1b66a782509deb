// Title, artist, album and cover from an ID3v2 tag at the start of a file or an ID3v1 trailer at its end.
// Unsynchronisation and the flags of frames are not looked at.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"

namespace kovra::mp3 {

constexpr size_t ID3V2_HEADER_SIZE = 10;
constexpr size_t ID3V1_SIZE = 128;

struct Tags {
    std::string title;
    std::string artist;
    std::string album;
    std::optional<base::Bytes> picture; // a file of any kind, inside the bytes that were searched

    // Takes from `other` the texts that are still empty here.
    void fill_from(Tags other);
};

// Never fails: what is missing or damaged stays empty. The trailer counts only when the tag has no title.
Tags tags(base::Bytes data, bool want_picture);

// The size that the ID3v2 tag at the start claims, with its header and footer; 0 when there is none.
size_t id3v2_size(base::Bytes data);

} // namespace kovra::mp3

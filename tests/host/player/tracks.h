// MP3 files and their tags, built byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace tracks {

using namespace std::string_literals;

constexpr size_t FRAME_SIZE = 417;

// 26.12 ms of mono silence at 44.1 kHz and 128 kbit/s. `start` replaces its first bytes.
inline std::string frame(std::string_view start = "") {
    return ("\xFF\xFB\x90\xC0"s + std::string(FRAME_SIZE - 4, '\0')).replace(0, start.size(), start);
}

// A frame whose first granule has a single line of 1 at a gain of 210; the byte behind the side information codes it.
inline std::string sounding_frame() {
    return frame("\xFF\xFB\x90\xC0\0\0\0\x0C\x03\xA4\0\x80\0\0\0\0\0\0\0\0\0\x40"s);
}

inline std::string repeated(const std::string& piece, size_t count) {
    std::string whole;
    for (; count > 0; --count)
        whole += piece;
    return whole;
}

inline std::string number(size_t value, size_t bytes, unsigned bits_per_byte) {
    std::string digits;
    while (bytes-- > 0)
        digits += char(value >> bytes * bits_per_byte & ((1 << bits_per_byte) - 1));
    return digits;
}

inline std::string id3_frame(std::string name, std::string body, int version = 3) {
    if (version == 2)
        return name + number(body.size(), 3, 8) + body;
    return name + number(body.size(), 4, version == 4 ? 7 : 8) + "\0\0"s + body;
}

inline std::string id3v2(std::string frames, int version = 3, char flags = 0) {
    return "ID3"s + char(version) + '\0' + flags + number(frames.size(), 4, 7) + frames;
}

inline std::string id3v1(std::string title, std::string artist, std::string album) {
    title.resize(30);
    artist.resize(30, ' ');
    album.resize(65);
    return "TAG" + title + artist + album;
}

inline std::string segment(char marker, const std::string& payload) {
    return "\xFF"s + marker + number(payload.size() + 2, 2, 8) + payload;
}

// A JPEG whose blocks are all flat, each with the DC value `step` above the one before. The few bytes of its scan are
// all that a picture of any size needs, as missing data decodes from zero bits.
inline std::string jpeg(size_t width, size_t height, size_t components = 1, size_t step = 16, char dc_size = 1,
                        char tables = 0, const std::string& before = "") {
    const std::string one_code = "\1" + std::string(15, '\0');
    std::string frame_components, scan_components;
    for (size_t id = 1; id <= components; ++id) {
        frame_components += char(id) + "\x11\0"s;
        scan_components += char(id) + std::string(1, tables);
    }
    return "\xFF\xD8" + before + segment('\xDB', "\x10" + repeated(number(step, 2, 8), 64)) +
           segment('\xC0', "\x08" + number(height, 2, 8) + number(width, 2, 8) + char(components) + frame_components) +
           segment('\xC4', "\0"s + one_code + dc_size + "\x10" + one_code + '\0') +
           segment('\xDA', char(components) + scan_components) + "\x49\x24";
}

inline std::string labelled(std::string artist, std::string title) {
    return id3v2(id3_frame("TPE1", "\3" + artist) + id3_frame("TIT2", "\3" + title));
}

} // namespace tracks

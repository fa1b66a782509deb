// Tags, the frame index and how the decoder takes damage. Its sound is judged by tests/peer/test_mp3.py.
#include <gtest/gtest.h>

#include "tests/host/player/tracks.h"
#include "user/src/mp3/decoder.h"
#include "user/src/mp3/tags.h"

namespace {

using namespace kovra::mp3;
using namespace tracks;
using base::as_bytes;

std::string texts_of(const std::string& file) {
    const Tags found = tags(as_bytes(file), false);
    return found.title + "|" + found.artist + "|" + found.album;
}

std::string picture_of(const std::string& file) {
    return std::string{tags(as_bytes(file), true).picture.transform(base::as_text).value_or("none")};
}

TEST(Tags, TextsInEveryEncoding) {
    const std::pair<std::string, std::string> cases[] = {
        {"\0 \xE7ok\xA0"s, "çok"},
        {"\1\xFF\xFE\x5F\x01"s, "ş"},
        {"\1\xFE\xFF\x01\x5F"s, "ş"},
        {"\1\x5F\x01x"s, "ş"},
        {"\2\xD8\x3C\xDF\xB5\xD8\x3C\0z"s, "🎵\uFFFDz"},
        {"\3ğ\xFF\0second"s, "ğ\uFFFD"},
    };
    for (const auto& [body, text] : cases)
        EXPECT_EQ(texts_of(id3v2(id3_frame("TIT2", body))), text + "||");
}

TEST(Tags, LayoutsAndDamage) {
    const std::string filler(200, 'x');
    const std::string title = id3_frame("TIT2", "\3T");
    const std::pair<std::string, std::string> cases[] = {
        {id3v2(id3_frame("COM", filler, 2) + id3_frame("TT2", "\3T", 2) + id3_frame("TAL", "\3B", 2), 2), "T||B"},
        {id3v2(id3_frame("COMM", filler, 4) + id3_frame("TPE1", "\3A", 4), 4), "|A|"},
        {id3v2("\0\0\0\6extend"s + title, 3, 0x40), "T||"},
        {id3v2("\0\0\0\6ex"s + title, 4, 0x40), "T||"},
        {id3v2("\xFF\xFF\xFF\xFF" + title, 3, 0x40), "||"},
        {id3v2("TIT2\xFF\xFF\xFF\xFF\0\0\3cut"s) + " outside", "cut||"},
        {id3v2(id3_frame("TALB", "") + title), "||"},
        {id3v2(title) + id3v1("t", "a", "b"), "T||"},
        {id3v2(id3_frame("TPE1", "\3A")) + id3v1("t\xFC", "a", "b"), "tü|A|b"},
        {"ID3\3", "||"},
    };
    for (const auto& [file, texts] : cases)
        EXPECT_EQ(texts_of(file), texts);
}

TEST(Tags, TheFirstPictureWithContentWins) {
    const std::string empty = id3_frame("APIC", "\0image/png\0\3note\0"s) + id3_frame("APIC", "\0no end"s);
    const std::string wide = id3_frame("APIC", "\1image/png\0\0n\0\0o\0\0first"s);
    EXPECT_EQ(picture_of(id3v2(empty)), "none");
    EXPECT_EQ(picture_of(id3v2(empty + wide + id3_frame("APIC", "\0\0\3\0second"s))), "first");
    EXPECT_EQ(picture_of(id3v2(id3_frame("PIC", "\0JPG\3note\0old"s, 2), 2)), "old");
}

TEST(Frames, OnlyFramesOfOneStreamAreIndexed) {
    const auto offsets = [](const std::string& file) {
        std::vector<size_t> found;
        if (const std::optional<FrameIndex> index = index_frames(as_bytes(file)))
            std::ranges::transform(index->frames, std::back_inserter(found), &Frame::offset);
        return found;
    };
    const std::string two = frame() + frame("\xFF\xFA");
    const std::string information = frame().replace(36, 4, "Xing");

    const std::pair<std::string, std::vector<size_t>> cases[] = {
        {frame(), {0}},
        {id3v2(two) + two + id3v1("", "", ""), {844, 1261}},
        {"\xFF\xFB\x90\xC0" + two, {4, 421}},
        {information + frame() + frame().substr(0, 400), {417}},
        {two + frame("\xFF\xFB\x94") + frame(), {0, 417, 1251}}, // another sample rate
        {repeated(frame("\xFF\xFB\x94").substr(0, 384), 2) + repeated(frame(), 3), {768, 1185, 1602}}, // most frames
        {two + std::string(10, 'j') + frame().substr(0, 40) + two, {0, 417, 884, 1301}}, // a stray header in junk
        {information, {}},
        {id3v2(two).substr(0, 600), {}},
        {repeated(frame("\xFF\xFD"), 3), {}},      // Layer II
        {repeated(frame("\xFF\xFB\x00"s), 3), {}}, // free format
        {repeated(frame() + "JUNK\xFF", 4), {0, 422, 844, 1266}},
        {frame() + "JUNK" + frame() + "JUNK", {}}, // too short a chain to tell from a chance match
        {frame() + std::string(4096, 'j') + frame() + std::string(9, 'j') + frame() + "jjj", {}},
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(offsets(file), expected);
}

TEST(Frames, LengthsOfEveryLayerAndVersion) {
    const std::pair<std::string, size_t> cases[] = {
        {"\xFF\xFB\x90"s, 417}, {"\xFF\xFB\x92"s, 418},  {"\xFF\xFB\x94"s, 384},  // MPEG-1 Layer III
        {"\xFF\xF3\x80"s, 208}, {"\xFF\xE3\x18"s, 72},                            // MPEG-2 and 2.5 Layer III
        {"\xFF\xFD\xA4"s, 576}, {"\xFF\xFD\xEA"s, 1729}, {"\xFF\xF5\xE8"s, 1440}, // Layer II
        {"\xFF\xFB\x00"s, 0},   {"\xFF\xFB\x02"s, 0},                             // free format
        {"\xFF\xFF\x90"s, 0},   {"\xFF\xF9\x90"s, 0},    {"\xFF\xEB\x90"s, 0},    // Layer I, reserved
        {"\xFF\xFB\xF0"s, 0},   {"\xFF\xFB\x9C"s, 0},    {"\xFF\xFB"s, 0},
    };
    for (const auto& [header, length] : cases)
        EXPECT_EQ(frame_len(as_bytes(header)), length) << testing::PrintToString(header);
}

class Decoding : public testing::Test {
protected:
    Decoded decode(const std::string& bytes) { return decoder->decode_frame(as_bytes(bytes), pcm); }
    // Of the first frame's worth of one channel.
    bool is_silent() const { return std::ranges::count(std::span(pcm).first(1152), 0) == 1152; }

    std::unique_ptr<Decoder> decoder = std::make_unique<Decoder>();
    Pcm pcm{};
};

TEST_F(Decoding, DamageResetsWhatForeignBytesLeaveAlone) {
    const std::string needs_reservoir = frame("\xFF\xFB\x90\xC0\x40");
    const std::string too_many_pairs = frame("\xFF\xFB\x90\xC0\0\0\0\x02\x42"s);

    // A frame that cannot be decoded is silence of its length.
    pcm.fill(7);
    EXPECT_EQ(decode(needs_reservoir), (Decoded{1152, 1}));
    EXPECT_TRUE(is_silent());
    EXPECT_EQ(decode(needs_reservoir), (Decoded{1152, 1}));
    EXPECT_TRUE(is_silent());

    decode(sounding_frame());
    EXPECT_EQ(decode("\xFF\xFB\x90"), (Decoded{0, 0}));
    EXPECT_EQ(decode(frame("\xFF\xFD")), (Decoded{0, 0}));
    EXPECT_EQ(decode(needs_reservoir), (Decoded{1152, 1}));
    EXPECT_FALSE(is_silent());

    for (const std::string& damaged : {too_many_pairs, frame().substr(0, 12), sounding_frame().substr(0, 21)}) {
        decode(sounding_frame());
        EXPECT_EQ(decode(damaged), (Decoded{1152, 1}));
        EXPECT_TRUE(is_silent());
        decode(sounding_frame());
        EXPECT_EQ(decode(damaged), (Decoded{1152, 1}));
        EXPECT_EQ(decode(needs_reservoir), (Decoded{1152, 1}));
        EXPECT_TRUE(is_silent());
        decode(frame());
        EXPECT_TRUE(is_silent());
    }
}

// Random side information reaches what no encoder makes, such as mixed blocks at 8 kHz. The sanitizers judge.
TEST_F(Decoding, NoiseStaysInsideTheDecoder) {
    uint64_t state = 1;
    size_t decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        for (const std::string_view start : {"\xFF\xFB\x90", "\xFF\xF2\x94", "\xFF\xE3\x98"}) {
            std::string noise(1441, '\0');
            for (char& byte : noise)
                byte = char((state = state * 6364136223846793005 + 1) >> 56);
            decoded += decode(noise.replace(0, start.size(), start)).samples > 0;
        }
    }
    EXPECT_GT(decoded, 200u);
}

} // namespace

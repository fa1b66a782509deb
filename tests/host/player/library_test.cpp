#include <gtest/gtest.h>

#include "apps/k-player/library.h"
#include "tests/host/player/tracks.h"
#include "tests/support/sandbox.h"
#include "user/src/fs.h"

namespace {

using namespace k_player;
using namespace tracks;

class Library : public testing::Test {
protected:
    void put(const std::string& name, const std::string& contents = "") {
        const std::string path = "/home/" + name;
        ASSERT_TRUE(kovra::fs::mkdir_all(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(kovra::fs::write(path, contents));
    }

    std::string titles() const {
        std::string all;
        for (const Track& track : scan_library("/home"))
            all += track.title + " ";
        return all;
    }

    support::Sandbox sandbox;
};

TEST_F(Library, LooksOnlyWhereMusicIsKept) {
    for (const char* found : {"a.MP3", "Müzik/b.mp3", "Music/1/2/3/c.d.Mp3", "İndirilenler/e.mp3/f.mp3"})
        put(found);
    for (const char* passed : {"mp3", "x.mp3.bak", ".x.mp3", "Other/x.mp3", "Music/1/2/3/4/x.mp3", "Music/.old/x.mp3"})
        put(passed);
    EXPECT_EQ(titles(), "a b c.d f ");
}

// Another system may write a name decomposed: "Mu" and a combining diaeresis for "Mü", "I" and a dot above for "İ".
TEST_F(Library, FindsItsFoldersInEitherNormalForm) {
    put("Mu\u0308zik/a.mp3");
    put("I\u0307ndirilenler/b.mp3");
    put("Masau\u0308stu\u0308/c.mp3");
    EXPECT_EQ(titles(), "a b c ");
}

TEST_F(Library, SortsByArtistAndTitleWhateverTheCase) {
    put("Müzik/1.mp3", labelled("Çağ", "same"));
    put("Music/2.mp3", labelled("çağ", "SAME"));
    put("3.mp3", labelled("Ali", "Zil"));
    put("4.mp3", labelled("ali", "an"));
    put("5.mp3");
    put("6.mp3", labelled("C\u0327ag\u0306", "son")); // decomposed, and yet the artist "Çağ"
    EXPECT_EQ(titles(), "5 an Zil same SAME son ");
}

// An artist written decomposed sorts where the composed one does, in each text form of each tag version. Composed,
// "çağ" sorts after "d"; as bytes, its decomposed form would sort before.
TEST_F(Library, SortsADecomposedArtistInEveryTagFormWhereTheComposedOneGoes) {
    const std::string artist = "C\u0327ag\u0306";
    const auto utf16 = [&](bool big_endian) {
        std::string units;
        for (const char16_t unit : std::u16string{u"C\u0327ag\u0306"})
            units += big_endian ? std::string{char(unit >> 8), char(unit)} : std::string{char(unit), char(unit >> 8)};
        return units;
    };
    const auto tagged = [&](const std::string& body, const std::string& title, int version) {
        const bool old = version == 2;
        return id3v2(id3_frame(old ? "TP1" : "TPE1", body, version) +
                         id3_frame(old ? "TT2" : "TIT2", "\3" + title, version),
                     version);
    };
    put("1.mp3", labelled("d", "d"));
    put("2.mp3", tagged("\3" + artist, "b utf-8", 4));
    put("3.mp3", tagged("\1\xFF\xFE" + utf16(false), "c utf-16le", 3));
    put("4.mp3", tagged("\1\xFE\xFF" + utf16(true), "d utf-16be", 3));
    put("5.mp3", tagged("\1" + utf16(false), "e without a mark", 3));
    put("6.mp3", tagged("\2" + utf16(true), "f utf-16be", 4));
    put("7.mp3", tagged("\1\xFF\xFE" + utf16(false), "g version 2.2", 2));
    EXPECT_EQ(titles(), "d b utf-8 c utf-16le d utf-16be e without a mark f utf-16be g version 2.2 ");
}

TEST_F(Library, TheTrailerFillsOnlyWhatTheTagLacks) {
    const std::string start = id3v2(id3_frame("TPE1", "\3Artist")) + frame();
    put("bare.mp3", start);
    put("trailed.mp3", start + id3v1("Title", "Other", "Album"));

    EXPECT_EQ(read_track("/home/bare.mp3"), (Track{"/home/bare.mp3", "bare", "Artist", ""}));
    EXPECT_EQ(read_track("/home/trailed.mp3"), (Track{"/home/trailed.mp3", "Title", "Artist", "Album"}));
    EXPECT_EQ(read_track("/gone.mp3").title, "gone");
}

} // namespace

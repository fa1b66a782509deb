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

TEST_F(Library, TheTrailerFillsOnlyWhatTheTagLacks) {
    const std::string start = id3v2(id3_frame("TPE1", "\3Artist")) + frame();
    put("bare.mp3", start);
    put("trailed.mp3", start + id3v1("Title", "Other", "Album"));

    EXPECT_EQ(read_track("/home/bare.mp3"), (Track{"/home/bare.mp3", "bare", "Artist", ""}));
    EXPECT_EQ(read_track("/home/trailed.mp3"), (Track{"/home/trailed.mp3", "Title", "Artist", "Album"}));
    EXPECT_EQ(read_track("/gone.mp3").title, "gone");
}

} // namespace

// The player with a made-up clock, a window that goes nowhere and a file for a sound device.
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sanitizer/allocator_interface.h>

#include "apps/k-player/player.h"
#include "tests/host/player/tracks.h"
#include "tests/support/sandbox.h"

namespace {

using namespace k_player;
using namespace tracks;
using kovra::sys::Call;

constexpr size_t FRAMES_IN_8_SECONDS = 307;

class Playback : public testing::Test {
protected:
    static kovra::gui::Window open_window() {
        kovra::host::INTERCEPT = [](Call call, const kovra::sys::Words&) {
            return call == Call::WinCreate ? std::optional<int64_t>{1} : std::nullopt;
        };
        return kovra::gui::Window::create(160, 120, "").value();
    }

    void SetUp() override {
        put("a", repeated(frame(), 40));
        put("b", repeated(frame(), FRAMES_IN_8_SECONDS));
        put("c", repeated(frame(), 40));
        player.rescan();
    }

    void put(const std::string& title, const std::string& contents) {
        ASSERT_TRUE(kovra::fs::write("/" + title + ".mp3", contents));
    }

    void pass(uint64_t milliseconds) {
        for (const uint64_t end = now + milliseconds; now < end; now += 20)
            player.refill(now);
    }

    void press(uint32_t key) { player.handle({.kind = abi::EVENT_KEY, .value = key}, now); }
    std::string title() const { return player.playing ? player.library[player.playing->track].title : "none"; }

    support::Sandbox sandbox;
    Player player{.window = open_window(), .home = "/"};
    uint64_t now = 5000;
};

TEST_F(Playback, TheClockPacesTheOrderAndItsEnd) {
    press(' ');
    pass(500);
    EXPECT_EQ(player.position_ms(now), 500u);
    EXPECT_LE(player.pending(now), 320 * FRAMES_PER_MS);

    pass(600);
    EXPECT_EQ(title(), "b");
    pass(9200);
    EXPECT_EQ(title(), "c");
    EXPECT_TRUE(player.paused);
    EXPECT_EQ(player.position_ms(now), 0u);

    for (const std::string_view after_the_last : {"a", "c"}) {
        press('R');
        player.load(2);
        pass(1200);
        EXPECT_EQ(title(), after_the_last);
        EXPECT_TRUE(player.is_running());
    }
}

TEST_F(Playback, KeysPauseSeekAndStepBack) {
    player.load(1);
    pass(1000);
    press(' ');
    pass(2000);
    EXPECT_EQ(player.position_ms(now), 1280u); // what the device held has been heard

    press(abi::key::RIGHT);
    EXPECT_EQ(player.position_ms(now), 6269u);
    press(abi::key::RIGHT);
    EXPECT_EQ(player.position_ms(now), 6269u);

    for (const std::string_view expected : {"b", "a", "c"}) {
        press('p');
        EXPECT_EQ(title(), expected);
        EXPECT_EQ(player.position_ms(now), 0u);
    }
}

TEST_F(Playback, SeekingStaysExactLateInALongTrack) {
    put("a", repeated(frame("\xFF\xFB\x10").substr(0, 104), 50'000));
    player.load(0);
    player.seek(1'200'000);
    press(abi::key::LEFT);
    EXPECT_NEAR(player.position_ms(now), 1'195'000, 53);
}

TEST_F(Playback, TheDeviceGetsResampledAndScaledSoundUntilItFails) {
    put("a", repeated(sounding_frame(), 40));
    const auto heard = [&] {
        player.audio = kovra::fs::File::open("/dsp", kovra::fs::REPLACE).value();
        player.load(0);
        pass(900);
        return kovra::fs::read("/dsp").value();
    };

    const std::vector<uint8_t> loud = heard();
    for (int step = 0; step < 10; ++step)
        press(abi::key::DOWN);
    const std::vector<uint8_t> soft = heard();

    ASSERT_NEAR(loud.size() / 4, 40 * 1152 * 48 / 44.1, 2);
    ASSERT_EQ(soft.size(), loud.size());
    EXPECT_NE(base::load_le<int16_t>(loud, 4000), 0);
    for (size_t at = 0; at < loud.size(); at += 4)
        ASSERT_EQ(base::load_le<int16_t>(soft, at + 2), base::load_le<int16_t>(loud, at) / 2);

    player.audio = kovra::fs::File::open("/dsp").value();
    player.load(1);
    pass(1000);
    EXPECT_FALSE(player.audio);
    EXPECT_GT(player.position_ms(now), 600u);
}

TEST_F(Playback, BrokenTracksAndCoversLeaveItUsable) {
    put("a", "no music");
    put("b", id3v2(id3_frame("APIC", "\0\0\3\0\xFF\xD8\xFF"s)) + repeated(frame(), 9));
    ASSERT_TRUE(kovra::fs::remove("/c.mp3"));

    player.load(0);
    EXPECT_EQ(player.message, "a: geçerli bir MP3 değil");
    player.load(2);
    EXPECT_TRUE(player.message->starts_with("c açılamadı: "));
    EXPECT_FALSE(player.find_or_add("/d.mp3"));
    EXPECT_EQ(player.message, "/d.mp3 bulunamadı");

    player.load(1);
    player.load(3);
    EXPECT_EQ(title(), "b");
    EXPECT_FALSE(player.playing->cover || player.message);
}

std::atomic<int64_t> allocated_now;
std::atomic<int64_t> allocated_most;

// The most that `action` had allocated at one time.
int64_t peak_allocation(const std::function<void()>& action) {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            const int64_t now = allocated_now += size;
            for (int64_t most = allocated_most; now > most && !allocated_most.compare_exchange_weak(most, now);) {
            }
        },
        [](const volatile void* block) { allocated_now -= __sanitizer_get_allocated_size(const_cast<void*>(block)); });
    EXPECT_TRUE(installed);
    allocated_now = allocated_most = 0;
    action();
    return allocated_most;
}

// A picture is never shown larger than the largest window, and its few bytes may declare any size.
TEST_F(Playback, ACoverCostsNoMoreThanTheWindowCanShow) {
    const auto with_cover = [](const std::string& picture) {
        return id3v2(id3_frame("APIC", "\0image/jpeg\0\3\0"s + picture)) + repeated(frame(), 9);
    };
    put("a", with_cover(jpeg(8000, 5000)));
    put("b", with_cover(jpeg(256, 256, 3)));
    player.rescan();

    // Reduced to the largest square the window shows as it is read: 40 million pixels cost a million.
    EXPECT_LT(peak_allocation([&] { player.load(0); }), 8 << 20);
    EXPECT_EQ(title(), "a");
    ASSERT_TRUE(player.playing->cover);
    EXPECT_EQ(std::pair(player.playing->cover->width, player.playing->cover->height), std::pair(1200, 750));

    player.load(1);
    ASSERT_TRUE(player.playing->cover);
    EXPECT_EQ(player.playing->cover->width, 256);
}

TEST_F(Playback, ShuffleAndRescanKeepTheTrack) {
    player.load(1);
    press('s');
    EXPECT_EQ(player.order, (std::vector<size_t>{2, 1, 0}));

    ASSERT_TRUE(kovra::fs::remove("/a.mp3"));
    player.rescan();
    EXPECT_EQ(title(), "b");
    ASSERT_TRUE(kovra::fs::remove("/b.mp3"));
    player.rescan();
    EXPECT_EQ(title(), "none");
}

TEST_F(Playback, ThePointerFindsWhatWasDrawnAtAnySize) {
    const auto resize = [&](int32_t width, int32_t height) {
        player.handle({abi::EVENT_RESIZED, width, height}, now);
        player.render(now);
    };

    resize(1, 1);
    resize(90, 400);
    resize(400, 200);
    player.handle({.kind = abi::EVENT_WHEEL, .value = 9}, now);
    EXPECT_EQ(player.scroll, 3 * ROW_PITCH - 90);

    resize(980, 640);
    player.handle({abi::EVENT_BUTTON_DOWN, 100, 150}, now);
    EXPECT_EQ(title(), "b");

    player.handle({abi::EVENT_BUTTON_DOWN, player.seek_bar.x + 9, player.seek_bar.y}, now);
    player.handle({abi::EVENT_MOVE, player.seek_bar.x + player.seek_bar.w / 2, -50}, now);
    EXPECT_EQ(player.position_ms(now), 0u);
    player.handle({abi::EVENT_BUTTON_UP}, now);
    EXPECT_NEAR(player.position_ms(now), 4000, 27);

    player.handle({abi::EVENT_BUTTON_DOWN, player.volume_bar.x + 30, player.volume_bar.y}, now);
    EXPECT_EQ(player.volume, 20);
    player.handle({abi::EVENT_MOVE, INT32_MIN, 0}, now);
    EXPECT_EQ(player.volume, 0);
}

} // namespace

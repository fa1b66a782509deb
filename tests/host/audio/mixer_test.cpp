#include <gtest/gtest.h>

#include "drivers/audio/mixer.h"
#include "drivers/audio/play_ring.h"

namespace {

using namespace drivers::audio;
using Samples = std::vector<int16_t>;

base::Bytes bytes_of(const Samples& samples) {
    return {reinterpret_cast<const uint8_t*>(samples.data()), 2 * samples.size()};
}

Samples drain(Mixer& mixer, uint32_t volume = FULL_VOLUME) {
    Samples samples(2 * Mixer::QUEUE_SAMPLES);
    samples.resize(mixer.take({reinterpret_cast<uint8_t*>(samples.data()), 2 * samples.size()}, volume) / 2);
    return samples;
}

TEST(Mixer, FramesSurviveOddWritesAndAnotherWritersLeftovers) {
    Mixer mixer;
    const Samples samples{1000, -1000, 32767, -32768};
    mixer.push(1, bytes_of(samples).first(3));
    mixer.push(2, bytes_of(samples).first(5));
    mixer.push(2, bytes_of(samples).subspan(5));
    EXPECT_EQ(drain(mixer, 50), (Samples{500, -500, 16383, -16384}));
}

// Two programs that write at once, each in pieces of odd lengths: whatever the order of their writes, every frame
// that is played is one of theirs, and each one's frames come in his order.
TEST(Mixer, EachWritersUnfinishedFrameWaitsForHisNextWrite) {
    for (const auto& [first, second] : {std::pair{3, 5}, {30'001, 7}, {1, 1}, {2, 3}, {6, 6}}) {
        SCOPED_TRACE(testing::Message() << first << " " << second);
        Samples ones;
        Samples others;
        for (int16_t index = 1; index <= 2000; ++index) {
            ones.insert(ones.end(), {index, int16_t(index + 5000)});
            others.insert(others.end(), {int16_t(-index), int16_t(-index - 5000)});
        }
        Mixer mixer;
        const base::Bytes one = bytes_of(ones);
        const base::Bytes other = bytes_of(others);
        for (size_t at_one = 0, at_other = 0; at_one < one.size() || at_other < other.size();) {
            const size_t take_one = std::min<size_t>(first, one.size() - at_one);
            at_one += mixer.push(7, one.subspan(at_one, take_one));
            const size_t take_other = std::min<size_t>(second, other.size() - at_other);
            at_other += mixer.push(9, other.subspan(at_other, take_other));
        }

        const Samples played = drain(mixer);
        Samples heard_one;
        Samples heard_other;
        for (size_t index = 0; index + 1 < played.size(); index += 2) {
            Samples& heard = played[index] > 0 ? heard_one : heard_other;
            heard.insert(heard.end(), {played[index], played[index + 1]});
        }
        EXPECT_EQ(heard_one, ones);
        EXPECT_EQ(heard_other, others);
    }
}

TEST(Mixer, AToneIsAddedToTheMusicAndOutlastsIt) {
    Mixer mixer;
    mixer.push(1, bytes_of({30000, 100}));
    mixer.start_tone(12'000, 1);

    const Samples mixed = drain(mixer);
    ASSERT_EQ(mixed.size(), 96u);
    EXPECT_EQ(Samples(mixed.begin(), mixed.begin() + 6), (Samples{32767, 6100, 6000, 6000, -6000, -6000}));
}

// A chip that plays at uneven speed, and once runs far past what was filled.
TEST(PlayRing, EveryByteIsHeardOnceAndInOrder) {
    std::vector<uint8_t> memory(PlayRing::SIZE, 0xAA);
    PlayRing ring{memory};

    std::vector<uint8_t> sent;
    const auto source = [&](base::MutableBytes room) {
        room = room.first(std::min({room.size(), size_t{4000}, 5 * PlayRing::SIZE - sent.size()}));
        for (uint8_t& byte : room)
            byte = sent.emplace_back(1 + sent.size() % 251);
        return room.size();
    };

    std::vector<uint8_t> heard;
    for (size_t pass = 0, position = 0; ring.silent_ms() < 1000; ++pass) {
        ring.refill(position, source);
        for (size_t count = pass == 30 ? 3 * PlayRing::LEAD : pass % 7 * 1001; count > 0; --count) {
            if (memory[position] != 0)
                heard.push_back(memory[position]);
            position = (position + 1) % PlayRing::SIZE;
        }
    }
    EXPECT_EQ(sent.size(), 5 * PlayRing::SIZE);
    EXPECT_TRUE(heard == sent);
}

} // namespace

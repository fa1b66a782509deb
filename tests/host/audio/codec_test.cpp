// Codec discovery against a model of a laptop's codec, whose graph is far richer than the emulator's.
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "drivers/audio/codec.h"

namespace {

using namespace drivers::audio;
using namespace verbs;

enum Node : uint8_t { GROUP = 1, SPDIF, CONVERTER, LOOP_MIXER, MIXER, SPEAKER, HEADPHONES, UNWIRED, MICROPHONE, END };

class Laptop : public Link {
public:
    static constexpr uint32_t ADDRESS = 2;

    Laptop() {
        parameter(ROOT_NODE, NODE_COUNT) = GROUP << 16 | 1;
        parameter(GROUP, GROUP_TYPE) = AUDIO_GROUP;
        parameter(GROUP, NODE_COUNT) = SPDIF << 16 | (END - SPDIF);
        parameter(CONVERTER, OUTPUT_AMPLIFIER_CAPABILITIES) = 87 << 8 | 80;

        widget(SPDIF, WidgetType::Converter, DIGITAL);
        widget(CONVERTER, WidgetType::Converter, HAS_OUTPUT_AMPLIFIER | OWN_AMPLIFIER_CAPABILITIES);
        widget(LOOP_MIXER, WidgetType::Mixer, HAS_INPUT_AMPLIFIER, {MICROPHONE, LOOP_MIXER, MIXER});
        widget(MIXER, WidgetType::Mixer, HAS_INPUT_AMPLIFIER, {LOOP_MIXER, GROUP, 0x80 | CONVERTER});
        pin(SPEAKER, 0x9010'0000, HAS_EXTERNAL_AMPLIFIER, {LOOP_MIXER, MICROPHONE, UNWIRED, SPDIF, MIXER});
        pin(HEADPHONES, 0x0020'0000, DRIVES_HEADPHONES | SENSES_PRESENCE, {MIXER});
        pin(UNWIRED, 0x4010'0000, 0, {MIXER});
        pin(MICROPHONE, 0x00A0'0000, 0, {MIXER});
    }

    std::optional<uint32_t> send(uint32_t command) override {
        EXPECT_EQ(command >> 28, ADDRESS);
        if (--patience < 0)
            return std::nullopt;
        heard.insert(command & 0x0FFF'FFFF);
        return answers_[command & 0x0FFF'FFFF];
    }

    bool was_told(uint8_t node, uint32_t verb) const { return heard.contains(node << 20 | verb); }
    uint32_t& answer(uint8_t node, uint32_t verb) { return answers_[node << 20 | verb]; }
    uint32_t& parameter(uint8_t node, uint32_t which) { return answer(node, GET_PARAMETER | which); }

    int patience = 1000;
    std::set<uint32_t> heard;

private:
    void widget(Node node, WidgetType type, uint32_t capabilities, std::vector<uint32_t> inputs = {}) {
        parameter(node, WIDGET_CAPABILITIES) = uint32_t(type) << 20 | capabilities;
        parameter(node, CONNECTION_COUNT) = inputs.size();
        for (size_t index = 0; index < inputs.size(); ++index)
            answer(node, GET_CONNECTIONS | index / 4 * 4) |= inputs[index] << index % 4 * 8;
    }

    void pin(Node node, uint32_t configuration, uint32_t abilities, std::vector<uint32_t> inputs) {
        widget(node, WidgetType::Pin, HAS_OUTPUT_AMPLIFIER, inputs);
        parameter(node, PIN_CAPABILITIES) = CAN_OUTPUT | abilities;
        answer(node, GET_PIN_CONFIGURATION) = configuration;
    }

    std::map<uint32_t, uint32_t> answers_;
};

constexpr uint32_t OUTPUT_GAIN = SET_AMPLIFIER | OUTPUT_SIDE | BOTH_CHANNELS;

TEST(Codec, OpensAWayToEveryWiredOutput) {
    Laptop laptop;
    ASSERT_EQ(Codec::open(laptop, Laptop::ADDRESS).value().output_count(), 2u);

    EXPECT_TRUE(laptop.was_told(CONVERTER, SET_STREAM | STREAM_NUMBER << 4));
    EXPECT_TRUE(laptop.was_told(MIXER, SET_AMPLIFIER | INPUT_SIDE | BOTH_CHANNELS | 3 << 8)); // the end of the range
    EXPECT_TRUE(laptop.was_told(SPEAKER, SELECT_CONNECTION | 4));
    EXPECT_TRUE(laptop.was_told(SPEAKER, OUTPUT_GAIN));
    EXPECT_TRUE(laptop.was_told(SPEAKER, SET_EXTERNAL_AMPLIFIER | EXTERNAL_AMPLIFIER_ON));
    EXPECT_TRUE(laptop.was_told(HEADPHONES, SET_PIN_CONTROL | OUTPUT_ENABLE | HEADPHONE_ENABLE));
    for (const Node unused : {SPDIF, LOOP_MIXER, UNWIRED, MICROPHONE})
        EXPECT_FALSE(laptop.was_told(unused, SET_POWER_STATE)) << int{unused};
}

TEST(Codec, VolumeGoesUpToUnityGainAndHeadphonesSilenceTheSpeaker) {
    Laptop laptop;
    Codec codec = Codec::open(laptop, Laptop::ADDRESS).value();
    for (const auto& [percent, gain] : std::map<uint32_t, uint32_t>{{0, MUTE}, {1, 1}, {50, 40}, {100, 80}}) {
        laptop.heard.clear();
        codec.set_volume(percent);
        EXPECT_EQ(laptop.heard, std::set{CONVERTER << 20 | OUTPUT_GAIN | gain});
    }

    for (const bool plugged : {true, false}) {
        laptop.answer(HEADPHONES, GET_PIN_SENSE) = plugged ? PLUGGED_IN : 0;
        codec.follow_jacks();
        EXPECT_TRUE(laptop.was_told(SPEAKER, SET_PIN_CONTROL | (plugged ? 0 : OUTPUT_ENABLE)));
    }
}

TEST(Codec, OneThatFallsSilentCostsASingleTimeOut) {
    for (const int answers : {0, 5, 45}) {
        Laptop laptop;
        laptop.patience = answers;
        EXPECT_FALSE(Codec::open(laptop, Laptop::ADDRESS));
        EXPECT_EQ(laptop.patience, -1);
    }
}

} // namespace

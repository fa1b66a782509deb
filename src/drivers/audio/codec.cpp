#include "drivers/audio/codec.h"

#include <algorithm>
#include <deque>

#include "base/math.h"
#include "drivers/audio/mixer.h"

namespace drivers::audio {

using namespace verbs;

namespace {

constexpr size_t MAX_INPUTS = 16; // an amplifier's index has four bits
constexpr uint32_t NODE_LIMIT = 256;

} // namespace

std::optional<Codec> Codec::open(Link& link, uint8_t address) {
    Codec codec{link, address};
    codec.vendor_id_ = codec.parameter(ROOT_NODE, VENDOR_ID);
    for (const Node group : codec.children(ROOT_NODE)) {
        if (codec.outputs_.empty() && uint8_t(codec.parameter(group, GROUP_TYPE)) == AUDIO_GROUP)
            codec.open_group(group);
    }

    if (!codec.answers_ || codec.outputs_.empty())
        return std::nullopt;
    return codec;
}

// A codec that has missed an answer is asked nothing more, so that a dead one costs a single time-out.
uint32_t Codec::send(Node node, uint32_t verb) {
    if (!answers_)
        return 0;

    const std::optional<uint32_t> answer = link_->send(uint32_t{address_} << 28 | uint32_t{node} << 20 | verb);
    answers_ = answer.has_value();
    return answer.value_or(0);
}

std::vector<Codec::Node> Codec::children(Node node) {
    const uint32_t answer = parameter(node, NODE_COUNT);
    const uint32_t first = answer >> 16 & 0xFF;

    std::vector<Node> nodes;
    for (uint32_t child = first; child < std::min(first + (answer & 0xFF), NODE_LIMIT); ++child)
        nodes.push_back(Node(child));
    return nodes;
}

// An entry with its top bit set stands for all nodes from the previous entry up to itself.
std::vector<Codec::Node> Codec::connections(Node node) {
    const uint32_t shape = parameter(node, CONNECTION_COUNT);
    const uint32_t entry_bits = shape & LONG_CONNECTIONS ? 16 : 8;
    const uint32_t per_answer = 32 / entry_bits;
    const uint32_t range_flag = 1u << (entry_bits - 1);

    std::vector<Node> nodes;
    uint32_t entries = 0;
    for (uint32_t index = 0; index < (shape & 0x7F); ++index) {
        entries = index % per_answer == 0 ? send(node, GET_CONNECTIONS | index) : entries >> entry_bits;
        const Node last = Node(entries & (range_flag - 1));
        const uint32_t first = entries & range_flag && !nodes.empty() ? nodes.back() + 1 : last;
        for (uint32_t input = first; input <= last && nodes.size() < MAX_INPUTS; ++input)
            nodes.push_back(Node(input));
    }
    return nodes;
}

uint8_t Codec::unity_gain(const Widget& widget, uint32_t side) {
    const Node owner = widget.capabilities & OWN_AMPLIFIER_CAPABILITIES ? widget.node : group_;
    const uint32_t answer =
        parameter(owner, side == OUTPUT_SIDE ? OUTPUT_AMPLIFIER_CAPABILITIES : INPUT_AMPLIFIER_CAPABILITIES);
    return uint8_t(std::min(answer & 0x7F, answer >> 8 & 0x7F));
}

void Codec::open_group(Node group) {
    group_ = group;
    send(group, SET_POWER_STATE | FULLY_ON);

    std::vector<Widget> widgets;
    for (const Node node : children(group)) {
        const uint32_t capabilities = parameter(node, WIDGET_CAPABILITIES);
        if (!(capabilities & DIGITAL))
            widgets.push_back({node, capabilities, connections(node)});
    }

    for (const Widget& widget : widgets) {
        if (widget.type() == WidgetType::Pin)
            open_pin(widgets, widget);
    }
}

void Codec::open_pin(const std::vector<Widget>& widgets, const Widget& pin) {
    const uint32_t abilities = parameter(pin.node, PIN_CAPABILITIES);
    const uint32_t configuration = send(pin.node, GET_PIN_CONFIGURATION);
    const auto device = PinDevice(configuration >> 20 & 0xF);
    if (!(abilities & CAN_OUTPUT) || configuration >> 30 == NOT_WIRED || device > PinDevice::Headphones)
        return;

    const Path path = path_to_converter(widgets, pin);
    if (path.empty())
        return;

    const bool senses_plug = abilities & SENSES_PRESENCE && !(configuration & NO_JACK_DETECTION);
    outputs_.push_back({pin.node, device, senses_plug, open_path(path)});

    const bool drive_headphones = device == PinDevice::Headphones && abilities & DRIVES_HEADPHONES;
    send(pin.node, SET_PIN_CONTROL | OUTPUT_ENABLE | (drive_headphones ? HEADPHONE_ENABLE : 0));
    if (abilities & HAS_EXTERNAL_AMPLIFIER)
        send(pin.node, SET_EXTERNAL_AMPLIFIER | EXTERNAL_AMPLIFIER_ON);
}

// The shortest way, which keeps clear of the mixers that loop the microphone back. Empty when there is none.
Codec::Path Codec::path_to_converter(const std::vector<Widget>& widgets, const Widget& pin) {
    std::array<bool, NODE_LIMIT> seen{};
    for (std::deque<Path> paths{Path{&pin}}; !paths.empty(); paths.pop_front()) {
        for (const Node input : paths.front().back()->inputs) {
            const auto source = std::ranges::find(widgets, input, &Widget::node);
            if (source == widgets.end() || std::exchange(seen[input], true))
                continue;

            Path longer = paths.front();
            longer.push_back(&*source);
            if (source->type() == WidgetType::Converter)
                return longer;
            if (source->type() == WidgetType::Mixer || source->type() == WidgetType::Selector)
                paths.push_back(std::move(longer));
        }
    }
    return {};
}

void Codec::open_input(const Widget& widget, Node source) {
    const auto index = uint32_t(std::ranges::find(widget.inputs, source) - widget.inputs.begin());
    if (widget.type() != WidgetType::Mixer && widget.inputs.size() > 1)
        send(widget.node, SELECT_CONNECTION | index);

    // A pin's input amplifier belongs to what is plugged in, not to the way out.
    if (widget.capabilities & HAS_INPUT_AMPLIFIER && widget.type() != WidgetType::Pin)
        send(widget.node, SET_AMPLIFIER | INPUT_SIDE | BOTH_CHANNELS | index << 8 | unity_gain(widget, INPUT_SIDE));
}

// Gives the adjustable amplifier nearest to the converter, so that outputs which share it are turned down only once.
std::optional<Codec::Amplifier> Codec::open_path(const Path& path) {
    std::optional<Amplifier> volume;
    for (size_t step = 0; step < path.size(); ++step) {
        const Widget& widget = *path[step];
        send(widget.node, SET_POWER_STATE | FULLY_ON);
        if (step + 1 < path.size())
            open_input(widget, path[step + 1]->node);

        if (widget.capabilities & HAS_OUTPUT_AMPLIFIER) {
            const uint8_t unity = unity_gain(widget, OUTPUT_SIDE);
            send(widget.node, SET_AMPLIFIER | OUTPUT_SIDE | BOTH_CHANNELS | unity);
            if (unity > 0)
                volume = {widget.node, unity};
        }
    }

    send(path.back()->node, SET_FORMAT | STEREO_48_KHZ_16_BIT);
    send(path.back()->node, SET_STREAM | STREAM_NUMBER << 4);
    return volume;
}

bool Codec::has_volume_control() const {
    return std::ranges::all_of(outputs_, [](const Output& output) { return output.volume.has_value(); });
}

void Codec::set_volume(uint32_t percent) {
    if (!has_volume_control())
        return;

    for (const Output& output : outputs_) {
        const uint32_t gain = percent == 0 ? MUTE : base::div_ceil(output.volume->unity * percent, FULL_VOLUME);
        send(output.volume->node, SET_AMPLIFIER | OUTPUT_SIDE | BOTH_CHANNELS | gain);
    }
}

void Codec::follow_jacks() {
    const bool speakers_on = std::ranges::none_of(outputs_, [&](const Output& output) {
        return output.device == PinDevice::Headphones && output.senses_plug &&
               send(output.pin, GET_PIN_SENSE) & PLUGGED_IN;
    });
    if (std::exchange(speakers_on_, speakers_on) == speakers_on)
        return;

    for (const Output& output : outputs_) {
        if (output.device == PinDevice::Speaker)
            send(output.pin, SET_PIN_CONTROL | (speakers_on ? OUTPUT_ENABLE : 0));
    }
}

} // namespace drivers::audio

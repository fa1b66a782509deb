// An HD Audio codec is a graph of widgets. This finds its speakers, headphone and line jacks, and opens a way to each
// from a converter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "drivers/audio/verbs.h"

namespace drivers::audio {

// Carries a command to a codec and brings the answer back; nothing when none comes.
class Link {
public:
    virtual std::optional<uint32_t> send(uint32_t command) = 0;

protected:
    ~Link() = default;
};

class Codec {
public:
    // Sets the codec up for playing. Nothing when it has no analog output or stops answering.
    static std::optional<Codec> open(Link& link, uint8_t address);

    uint32_t vendor_id() const { return vendor_id_; }
    size_t output_count() const { return outputs_.size(); }

    // False when some output has no adjustable amplifier; then all stay at full level and the samples must be scaled.
    bool has_volume_control() const;
    void set_volume(uint32_t percent);

    // Silences the speakers while headphones are plugged in.
    void follow_jacks();

private:
    using Node = uint8_t;

    struct Widget {
        Node node;
        uint32_t capabilities;
        std::vector<Node> inputs;

        verbs::WidgetType type() const { return verbs::WidgetType(capabilities >> 20 & 0xF); }
    };

    // From a pin back to a converter.
    using Path = std::vector<const Widget*>;

    struct Amplifier {
        Node node;
        uint8_t unity; // the gain step of 0 dB
    };

    struct Output {
        Node pin;
        verbs::PinDevice device;
        bool senses_plug;
        std::optional<Amplifier> volume;
    };

    Codec(Link& link, uint8_t address) : link_(&link), address_(address) {}

    uint32_t send(Node node, uint32_t verb);
    uint32_t parameter(Node node, uint32_t which) { return send(node, verbs::GET_PARAMETER | which); }
    std::vector<Node> children(Node node);
    std::vector<Node> connections(Node node);
    uint8_t unity_gain(const Widget& widget, uint32_t side);

    void open_group(Node group);
    void open_pin(const std::vector<Widget>& widgets, const Widget& pin);
    static Path path_to_converter(const std::vector<Widget>& widgets, const Widget& pin);
    void open_input(const Widget& widget, Node source);
    std::optional<Amplifier> open_path(const Path& path);

    Link* link_;
    uint8_t address_;
    bool answers_ = true;
    Node group_ = 0;
    uint32_t vendor_id_ = 0;
    std::vector<Output> outputs_;
    bool speakers_on_ = true;
};

} // namespace drivers::audio

// What the network stack asks of an Ethernet card, whatever its bus. The stack owns the card and calls it under its
// own lock, so only `take_cause` must be safe against the card's interrupt handler.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "net/address.h"

namespace drivers::nic {

// From the destination address to the end of the payload, without the frame check sequence.
using Frame = std::vector<uint8_t>;

struct Link {
    uint32_t mbps;
    bool up;
    bool full_duplex;
};

struct Cause {
    bool link_changed;
    bool frames_waiting;
};

struct HardwareErrors {
    uint32_t receive_errors;
    uint32_t missed;
};

class Nic {
public:
    // The stack destroys a card that it refuses or replaces: stop the device before its memory goes.
    virtual ~Nic() = default;

    virtual net::wire::Mac mac() const = 0;

    // Begins with "USB" for an adapter that another card may replace once its link is down.
    virtual std::string_view model() const = 0;

    virtual uint8_t irq() const { return 0; }

    // False when the device refuses the frame. Waits briefly at most.
    virtual bool send(base::Bytes frame) = 0;

    // The most TCP payload that `send_segments` takes in one frame; 0 for a card that cannot cut segments itself.
    virtual size_t segmentation_limit() const { return 0; }

    // One frame of Ethernet, IPv4 and TCP headers of 20 bytes each without options, whose payload the card cuts into
    // segments of `mss` bytes and a last one of what is left. Each segment gets a copy of the headers with its own
    // sequence number, IPv4 identification (counting up from the frame's), lengths and checksums, and PSH and FIN only
    // on the last one. The frame comes with 0 for the IPv4 checksum and, for the TCP one, the pseudo-header's sum
    // without the length, folded but not complemented. False when the card refuses it, as `send` is.
    virtual bool send_segments(base::Bytes /*frame*/, uint16_t /*mss*/) { return false; }

    // While held, the frames that `send` takes may wait in the ring for a doorbell that serves many; letting go rings
    // it. The stack holds it for a burst of frames. A card whose doorbell costs little ignores this.
    virtual void hold_doorbell(bool) {}

    // The next good frame; damaged ones are skipped and counted in `rx_errors`. Having got one, the stack soon asks
    // again, until there is none.
    virtual std::optional<Frame> receive() = 0;

    virtual Link link() = 0;

    // What the interrupts have reported since the last call.
    virtual Cause take_cause() = 0;

    virtual HardwareErrors hardware_errors() { return {}; }
    virtual uint64_t rx_errors() const { return 0; }

    // One line about the chip's state, logged while the machine is asking for an address in vain.
    virtual std::optional<std::string> diagnostics() { return std::nullopt; }
};

} // namespace drivers::nic

#include "drivers/usb/ecm.h"

#include <deque>

#include "base/ascii.h"
#include "log/log.h"
#include "net/attach.h"

namespace drivers::usb::ecm {
namespace {

constexpr uint8_t SET_ETHERNET_PACKET_FILTER = 0x43;
constexpr uint16_t MULTICAST_DIRECTED_AND_BROADCAST = 0x000E;

constexpr size_t LONGEST_FRAME = 1514;
constexpr size_t RECEIVE_LENGTH = 2048;
constexpr size_t MOST_FRAMES_QUEUED = 256;
constexpr size_t SMALLEST_PACKET = 8;
constexpr uint64_t SEND_TIMEOUT_MS = 100;
constexpr uint32_t NOMINAL_MBPS = 100;

using Received = sync::SpinLock<std::deque<nic::Frame>>;

struct DataInterface {
    uint8_t number;
    uint8_t alternate;
    EndpointInfo in;
    EndpointInfo out;
};

class UsbEthernet final : public nic::Nic {
public:
    UsbEthernet(host::SlotHandle slot, EndpointInfo out, net::wire::Mac mac, Dma tx, std::shared_ptr<Received> rx)
        : slot_(std::move(slot)), out_(out), mac_(mac), tx_(std::move(tx)), rx_(std::move(rx)) {}

    net::wire::Mac mac() const override { return mac_; }
    std::string_view model() const override { return "USB Ethernet (CDC-ECM)"; }
    nic::Link link() override { return {.mbps = NOMINAL_MBPS, .up = !slot_->gone(), .full_duplex = true}; }
    nic::Cause take_cause() override { return {.frames_waiting = !slot_->gone() && !rx_->lock()->empty()}; }

    bool send(base::Bytes frame) override {
        if (frame.size() > LONGEST_FRAME)
            return false;
        base::copy(tx_.bytes(), frame);
        if (!slot_->bulk(out_.address, {tx_.phys(), frame.size()}, SEND_TIMEOUT_MS))
            return false;

        // A frame ends with a short packet, so one that fills its last packet is followed by an empty one.
        if (frame.size() % std::max<size_t>(out_.packet_size(), SMALLEST_PACKET) == 0)
            std::ignore = slot_->bulk(out_.address, {tx_.phys(), 0}, SEND_TIMEOUT_MS);
        return true;
    }

    std::optional<nic::Frame> receive() override {
        const auto frames = rx_->lock();
        if (slot_->gone())
            frames->clear();
        if (frames->empty())
            return std::nullopt;

        nic::Frame frame = std::move(frames->front());
        frames->pop_front();
        return frame;
    }

private:
    const host::SlotHandle slot_;
    const EndpointInfo out_;
    const net::wire::Mac mac_;
    const Dma tx_;
    const std::shared_ptr<Received> rx_;
};

// The adapters that are plugged in.
constinit sync::SpinLock<std::vector<host::SlotHandle>> ACTIVE;

std::optional<DataInterface> find_data_interface(std::span<const InterfaceInfo> interfaces) {
    for (const InterfaceInfo& interface : interfaces) {
        const auto in = interface.endpoint(TransferType::Bulk, Direction::In);
        const auto out = interface.endpoint(TransferType::Bulk, Direction::Out);
        if (interface.class_ == CLASS_CDC_DATA && in && out)
            return DataInterface{interface.number, interface.alternate, *in, *out};
    }
    return std::nullopt;
}

net::wire::Mac read_mac(const Offer& offer) {
    const net::wire::Mac locally_administered{{0x02, 0x3D, 0, 0, 0, offer.device.slot->number}};
    return offer.device.string(offer.interface.mac_string).and_then(parse_mac).value_or(locally_administered);
}

// The queue is held weakly, so that nothing is collected for an adapter that the stack has turned down.
host::Callback receiver(std::weak_ptr<Received> weak_rx) {
    return [weak_rx](base::Bytes frame) {
        const auto rx = weak_rx.lock();
        if (!rx || frame.empty())
            return;
        if (const auto frames = rx->lock(); frames->size() < MOST_FRAMES_QUEUED)
            frames->emplace_back(frame.begin(), frame.end());
        net::wake();
    };
}

} // namespace

Binding attach(const Offer& offer) {
    const host::SlotHandle& slot = offer.device.slot;
    if (offer.device.controller->kind != host::Kind::Xhci) {
        log::serial("usb-ecm: '{}' needs an xHCI controller\n", offer.device.name);
        return std::nullopt;
    }

    const DataInterface data = TRY(find_data_interface(offer.all_interfaces));
    const net::wire::Mac mac = read_mac(offer);
    Dma tx = TRY(Dma::alloc(1));
    if (!slot->configure_endpoints(std::array{data.in, data.out})) {
        log::serial("usb-ecm: endpoints could not be configured\n");
        return std::nullopt;
    }

    slot->control_out({TO_INTERFACE, SET_INTERFACE, data.alternate, data.number});
    slot->control_out({CLASS_REQUEST | TO_INTERFACE, SET_ETHERNET_PACKET_FILTER, MULTICAST_DIRECTED_AND_BROADCAST,
                       offer.interface.number});

    const auto rx = std::make_shared<Received>();
    if (!slot->start_interrupt_pipe(data.in.address, RECEIVE_LENGTH, receiver(rx))) {
        log::serial("usb-ecm: receive pipe could not be started\n");
        return std::nullopt;
    }

    ACTIVE.lock()->push_back(slot);
    net::attach(std::make_unique<UsbEthernet>(slot, data.out, mac, std::move(tx), rx));
    return "ethernet";
}

void detach(const UsbDevice& device) {
    if (std::erase(*ACTIVE.lock(), device.slot) == 0)
        return;
    log::serial("usb-ecm: '{}' disconnected\n", device.name);
    net::wake();
}

std::optional<net::wire::Mac> parse_mac(std::string_view text) {
    std::vector<uint8_t> digits;
    for (const char character : text) {
        if (const auto digit = base::ascii::digit_value(character, 16))
            digits.push_back(*digit);
    }

    net::wire::Mac mac;
    if (digits.size() != 2 * mac.bytes.size())
        return std::nullopt;
    for (size_t index = 0; index < mac.bytes.size(); ++index)
        mac.bytes[index] = digits[2 * index] << 4 | digits[2 * index + 1];
    return mac;
}

} // namespace drivers::usb::ecm

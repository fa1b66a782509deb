// What every kind of host controller offers: root ports, and a slot for each device that it has given an address.
// Ports and slots are managed by one thread at a time (the boot, then "usbd"); any thread may make transfers.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "base/try.h"
#include "drivers/dma.h"
#include "drivers/usb/descriptors.h"
#include "sched/mutex.h"
#include "sync/spin_lock.h"

namespace drivers::usb::host {

constexpr size_t MAX_CONTROL_LENGTH = Dma::PAGE_SIZE;
constexpr size_t MAX_PIPE_LENGTH = Dma::PAGE_SIZE;
constexpr size_t MAX_ISO_LENGTH = Dma::PAGE_SIZE;
constexpr size_t MAX_BULK_LENGTH = 64 * base::KIB;

// Gets the data of one completed IN transfer, on whichever thread polled. It must neither sleep nor make transfers.
using Callback = std::function<void(base::Bytes)>;

// Writes the next packet of an isochronous stream. It runs under a spin lock.
using Filler = std::function<void(base::MutableBytes)>;

// A buffer that a controller can reach.
struct Buffer {
    uint64_t phys;
    size_t length;
};

class Controller;

// One addressed device. Drivers may hold on to it after the device has gone: everything then fails at once, and
// nothing can reach the device that inherits its number.
class Slot {
public:
    virtual ~Slot() = default;

    // The slot id on xHCI, the bus address elsewhere.
    const uint8_t number;
    const Route route;
    const Speed speed;

    // Once released, or once its port has been seen without it: everything then fails at once.
    bool gone() const { return gone_ || unplugged_; }

    // Whether the device is still plugged in, as far as its port tells. Waits for a transfer ask now and then, so
    // that a device that is pulled out ends them at once rather than by their time-outs. Once false, it stays false.
    bool present();

    // A request with a data stage in the request's direction, cut to `MAX_CONTROL_LENGTH`.
    Transfer control(const Request& request, base::MutableBytes data);
    bool control_out(const Request& request) { return control(request, {}).has_value(); }

    // The buffer must not cross a multiple of `MAX_BULK_LENGTH`. A short packet ends the transfer.
    Transfer bulk(uint8_t endpoint, Buffer buffer, uint64_t timeout_ms);

    // Refuses endpoint 0 and endpoints that are in use already.
    bool configure_endpoints(std::span<const EndpointInfo> endpoints);
    bool configure_endpoint(const EndpointInfo& endpoint) { return configure_endpoints({&endpoint, 1}); }

    // Keeps reading from a configured IN endpoint for as long as the device is there.
    virtual bool start_interrupt_pipe(uint8_t endpoint, size_t length, Callback callback) = 0;

    // Restarts the host's side of an endpoint at DATA0. Clearing the device's halt is the caller's business.
    virtual bool reset_endpoint(uint8_t endpoint) = 0;

    virtual bool set_ep0_max_packet(uint16_t max_packet) = 0;

    // Takes effect with the next `configure_endpoints`. Only xHCI needs to know.
    virtual void mark_hub(uint8_t /*ports*/, uint8_t /*tt_think_time*/) {}

    // Keeps `count` packets queued on an isochronous OUT endpoint. Only xHCI can.
    virtual bool start_iso_out(uint8_t /*endpoint*/, size_t /*count*/, size_t /*packet_length*/, Filler) {
        return false;
    }

protected:
    // The data stage on the first page, the setup packet on the second.
    static constexpr size_t CONTROL_PAGES = 2;

    struct ControlTransfer {
        uint64_t packet;
        Buffer setup; // where `packet` lies
        Buffer data;
        bool in;

        bool status_is_in() const { return !in || data.length == 0; }
    };

    Slot(Controller& host, uint8_t number, Route route, Speed speed, Dma control_buffer)
        : number(number), route(route), speed(speed), host_(host), control_buffer_(std::move(control_buffer)) {}

private:
    friend class Controller;

    // After a failure the controller has let go of the buffer, and the endpoint is ready for the next transfer.
    virtual Transfer run_control(const ControlTransfer& transfer) = 0;
    virtual Transfer run_bulk(uint8_t endpoint, Buffer buffer, uint64_t timeout_ms) = 0;

    virtual bool add_endpoints(std::span<const EndpointInfo> endpoints) = 0;

    // Takes the device out of the controller and frees its endpoints. It is marked as gone by then.
    virtual void release() = 0;

    Controller& host_;
    sched::mutex::Mutex<Dma> control_buffer_;
    uint32_t configured_ = 0; // one bit for each `endpoint_index`
    std::atomic<bool> gone_{false};
    std::atomic<bool> unplugged_{false};
    std::atomic<uint64_t> checked_ms_{0};
    std::atomic<uint64_t> hubs_asked_ms_{0};
};

using SlotHandle = std::shared_ptr<Slot>;

// Numbers a device's endpoints from 2 to 31, which is also how xHCI counts them.
constexpr uint8_t endpoint_index(uint8_t address) {
    return (address & 0x0F) * 2 + (address >> 7);
}

enum class Kind : uint8_t { Xhci, Ehci, Uhci, Ohci };

std::string_view to_string(Kind kind);

// Root ports count from 1.
class Controller {
public:
    virtual ~Controller() = default;

    const Kind kind;
    const uint8_t max_ports;

    // The facts of its line in the log.
    virtual std::string describe() const = 0;

    virtual bool port_connected(uint8_t port) = 0;

    // Whether a device came or went since the changes were last acknowledged. It acknowledges nothing.
    virtual bool connection_changed(uint8_t port) = 0;

    // Whether the device on the route is still there: its root port has kept its connection, and so has each hub
    // port on the way, if `ask_hubs`, which costs a request to each hub.
    bool holds(const Route& route, bool ask_hubs = true);

    // The ports that need looking at.
    virtual std::vector<uint8_t> take_port_changes() = 0;

    // Acknowledges a port's changes, and says whether a device came or went since the last time.
    virtual bool clear_port_changes(uint8_t port) = 0;

    // Nothing when no device came up.
    virtual std::optional<Speed> reset_port(uint8_t port) = 0;

    // Gives the device that has just been reset an address. It keeps its slot until `disable_slot`.
    virtual base::Result<SlotHandle> address_device(Route route, Speed speed) = 0;

    // Ends the device's pipes and the transfers that others are waiting for, and frees its number.
    void disable_slot(Slot& slot);

    SlotHandle slot_at(const Route& route);

    // Collects what has completed, and calls the pipes' callbacks.
    virtual void poll() = 0;

    // Runs in the interrupt handler.
    virtual void acknowledge_interrupt() {}

protected:
    Controller(Kind kind, uint8_t max_ports) : kind(kind), max_ports(max_ports) {}

    void enter(SlotHandle slot);
    SlotHandle slot(uint8_t number);
    std::vector<SlotHandle> slots();

private:
    sync::SpinLock<std::map<uint8_t, SlotHandle>> slots_;
};

// In the order they were started. A controller runs until the machine stops.
extern sync::SpinLock<std::vector<Controller*>> CONTROLLERS;

// A copy, with the lock already released.
std::vector<Controller*> controllers();

void poll_all();

// Polls every controller, at most once a millisecond, so that keyboards and pointers go on while a thread waits for
// a transfer of its own. Any thread may call it.
void service_pipes();

// Lets time pass on the enumerating thread without starving the sound and the input of other devices.
void pause_ms(uint64_t milliseconds);

} // namespace drivers::usb::host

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
#include "drivers/usb/waiting.h"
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

    // Once released, once its port has been seen without it, or once its set-up has run out of time: everything then
    // fails at once.
    bool gone() const { return gone_ || unplugged_ || setup_expired(); }

    // Bounds the time that the device's set-up may take from now on, until `end_setup`. So a device that answers
    // slowly, or not at all, holds up the thread that sets it up for no longer than that.
    void limit_setup(uint64_t budget_ms);
    void end_setup() { setup_deadline_ms_ = 0; }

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
    // A transfer's time limit, cut to what is left of the set-up's.
    uint64_t allowed_ms(uint64_t timeout_ms) const;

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
    std::atomic<uint64_t> setup_deadline_ms_{0}; // 0 when there is no limit

    bool setup_expired() const;
};

using SlotHandle = std::shared_ptr<Slot>;

// Numbers a device's endpoints from 2 to 31, which is also how xHCI counts them.
constexpr uint8_t endpoint_index(uint8_t address) {
    return (address & 0x0F) * 2 + (address >> 7);
}

enum class Kind : uint8_t { Xhci, Ehci, Uhci, Ohci };
constexpr size_t KINDS = 4;

std::string_view to_string(Kind kind);

// Every controller has an id, which names its kind and its place among those of its kind: 0-7 are xHCI, 8-15 EHCI,
// 16-23 UHCI and 24-31 OHCI. So there are at most eight of each kind.
constexpr size_t IDS_PER_KIND = 8;

struct Place {
    Kind kind;
    size_t index; // among those of its kind, in the order they were started

    bool operator==(const Place&) const = default;
};

constexpr size_t first_id(Kind kind) {
    return std::to_underlying(kind) * IDS_PER_KIND;
}

constexpr Place place_of(size_t id) {
    const size_t kind = std::min(id / IDS_PER_KIND, KINDS - 1);
    return {Kind(kind), id - kind * IDS_PER_KIND};
}

constexpr std::optional<size_t> id_of(Place place) {
    if (place.index >= IDS_PER_KIND)
        return std::nullopt;
    return first_id(place.kind) + place.index;
}

// Root ports count from 1.
class Controller {
public:
    virtual ~Controller() = default;

    const Kind kind;
    const uint8_t max_ports;
    size_t id = 0;        // given when it is entered in `CONTROLLERS`
    std::string function; // the PCI function, as its lines in the log name it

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

    // The device with that slot id or bus address; null when there is none.
    SlotHandle slot(uint8_t number);

    // Collects what has completed, and calls the pipes' callbacks.
    virtual void poll() = 0;

    // Runs in the interrupt handler.
    virtual void acknowledge_interrupt() {}

    // The root ports whose device failed its set-up and stayed plugged in, with when each is tried again. Only the
    // enumerating thread uses them.
    std::map<uint8_t, Pause> failed_ports;

protected:
    Controller(Kind kind, uint8_t max_ports) : kind(kind), max_ports(max_ports) {}

    void enter(SlotHandle slot);
    std::vector<SlotHandle> slots();

private:
    sync::SpinLock<std::map<uint8_t, SlotHandle>> slots_;
};

// Those of each kind, in the order they were started. A controller runs until the machine stops.
extern std::array<sync::SpinLock<std::vector<Controller*>>, KINDS> CONTROLLERS;

// All of them in the order of their ids; a copy, with the locks already released.
std::vector<Controller*> controllers();

// The controller with that id; null when there is none.
Controller* controller(size_t id);

// Starts a controller when its kind has an id left for it, and enters it in `CONTROLLERS`. `function` names the PCI
// function in the log, `ids` its vendor and device. Null, with a line in the log, when it was not started.
using Starter = base::FunctionRef<base::Result<std::unique_ptr<Controller>>()>;
Controller* start(Kind kind, std::string_view function, std::string_view ids, Starter starter);

// Forgets every controller; for tests.
void forget_controllers();

// The operations on a device or a port, by controller id. An id that names no controller, or a slot that names no
// device, never reaches the hardware: transfers fail with `TransferError::NoAnswer`, questions get false, nothing or 0.
Transfer control(size_t id, uint8_t slot, const Request& request, base::MutableBytes data);
Transfer bulk(size_t id, uint8_t slot, uint8_t endpoint, Buffer buffer, uint64_t timeout_ms);
bool configure_endpoints(size_t id, uint8_t slot, std::span<const EndpointInfo> endpoints);
bool start_interrupt_pipe(size_t id, uint8_t slot, uint8_t endpoint, size_t length, Callback callback);
bool reset_endpoint(size_t id, uint8_t slot, uint8_t endpoint);
bool set_ep0_max_packet(size_t id, uint8_t slot, uint16_t max_packet);
void disable_slot(size_t id, uint8_t slot);
std::optional<uint8_t> slot_of_port(size_t id, uint8_t port);
bool port_connected(size_t id, uint8_t port);
bool clear_port_changes(size_t id, uint8_t port);
uint8_t max_ports(size_t id);

struct PortChange {
    size_t controller;
    uint8_t port;

    bool operator==(const PortChange&) const = default;
};

// The ports of every controller that need looking at, in the order of their ids.
std::vector<PortChange> take_port_changes();

void poll_all();

// Polls every controller, at most once a millisecond, so that keyboards and pointers go on while a thread waits for
// a transfer of its own. Any thread may call it.
void service_pipes();

// Lets time pass on the enumerating thread without starving the sound and the input of other devices.
void pause_ms(uint64_t milliseconds);

} // namespace drivers::usb::host

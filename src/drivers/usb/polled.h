// What EHCI, OHCI and UHCI have in common. They raise no interrupts here, the driver hands out the bus addresses, and
// each endpoint has a queue of descriptors in a schedule that the controller walks. A kind supplies only its root ports
// and its `Queue`. A mutex on each endpoint is held for the length of a transfer.
#pragma once

#include "drivers/usb/host.h"

namespace drivers::usb::polled {

// Whom a queue talks to.
struct Target {
    uint8_t address;
    Speed speed;
    Route route;
    EndpointInfo endpoint;
};

// Numbered as EHCI does.
enum class Token : uint8_t { Out, In, Setup };

// A run of packets in one direction.
struct Stage {
    Token token;
    host::Buffer buffer;
    std::optional<bool> toggle; // of the first packet; without it, the endpoint's own sequence goes on
    bool is_data = true;        // whether its bytes count towards the transfer's
};

// A descriptor's place in a chain.
struct Piece {
    Stage stage; // cut down to this descriptor
    bool ends_stage;
};

// Cuts stages into pieces of at most `limit` bytes. An empty stage is one empty piece.
std::vector<Piece> split(std::span<const Stage> stages, size_t limit);

// How many reports a pipe on OHCI or UHCI can take in between two polls.
constexpr size_t QUEUED_REPORTS = 16;

// Shares a pipe's buffer out among that many reports of one packet each.
std::vector<Stage> report_stages(const Dma& buffer, size_t length, size_t packet_size);

// One endpoint in the schedule. It owns its descriptors, so the controller never meets memory that has been freed:
// destroying it sleeps until the controller has let go.
class Queue {
public:
    virtual ~Queue() = default;

    // Starts a transfer on an idle queue.
    virtual void start(std::span<const Stage> stages) = 0;

    // Nothing while the transfer goes on. A short packet ends its stage. Once there is a result the queue is idle.
    virtual std::optional<Transfer> check() = 0;

    // Drops the transfer, and sleeps until the controller has let go of it.
    virtual void abort() = 0;

    // Goes back to DATA0 on an idle queue.
    virtual void reset_toggle() = 0;

    // For endpoint 0, which learns its address and packet size on the way.
    virtual void retarget(const Target& target) = 0;

    // Keeps reading reports of up to `length` bytes into the buffer, which is one page.
    virtual void start_pipe(const Dma& buffer, size_t length) = 0;

    // Hands over the reports that have come in, and makes room for more. After an error it starts again at DATA0.
    virtual void collect(const Dma& buffer, base::FunctionRef<void(base::Bytes)> deliver) = 0;
};

// A default control endpoint's queue, which is in the schedule only while it is among those used last. A controller
// walks only so much of its schedule in a frame, so with every device's there, those behind the first few dozen
// would be served late or never.
class Seat {
public:
    virtual ~Seat() = default;

private:
    friend class Seats;
    // Link the queue into the schedule, and take it out again, sleeping until the controller has let go.
    virtual void enter_schedule() = 0;
    virtual void leave_schedule() = 0;

    bool linked_ = false;
    bool busy_ = false; // from `claim` until `vacate`
};

class Seats {
public:
    // Puts the queue into the schedule ahead of a transfer, taking out the one that has been idle longest if all
    // seats are taken. It is busy until `vacate`.
    void claim(Seat& seat);
    void vacate(Seat& seat);
    // Before the queue goes.
    void forget(Seat& seat);

private:
    sched::mutex::Mutex<std::vector<Seat*>> seated_; // the one used last first
};

class Controller : public host::Controller {
public:
    std::vector<uint8_t> take_port_changes() final;
    std::optional<Speed> reset_port(uint8_t port) final;
    base::Result<host::SlotHandle> address_device(Route route, Speed speed) final;
    void poll() final;

    // A queue that is in the schedule; null when memory is short.
    virtual std::unique_ptr<Queue> open_queue(const Target& target) = 0;

    // A device on a root port whose slot was given back while it stayed plugged in still answers at its address,
    // which is therefore not handed out again until the port has seen it go or has been reset.
    void park(uint8_t address, Route route);

    Seats control_seats;

protected:
    using host::Controller::Controller;

    virtual std::optional<Speed> reset_root_port(uint8_t port) = 0;

private:
    std::optional<uint8_t> free_address();

    sync::SpinLock<std::vector<std::pair<uint8_t, Route>>> parked_;
};

// A list of queues that the controller follows, behind a head that is always there. It keeps its own record of the
// order, so that it need not trust or follow the links in memory.
class Schedule {
public:
    using Link = volatile uint32_t;

    explicit Schedule(Link& head) : links_(std::vector{&head}) {}

    // Puts a queue first. `next` is the queue's own link, and `pointer` what a link to the queue holds.
    void insert(Link& next, uint32_t pointer);

    // The controller may still be at the queue for a moment afterwards. False when the queue is not in this list.
    bool remove(Link& next);

    // How many queues follow the head.
    size_t length() { return links_.lock()->size() - 1; }

private:
    sync::SpinLock<std::vector<Link*>> links_;
};

// The interrupt queues, shared out among lists of which each frame visits one, so that a frame holds a bounded
// share of them however many devices there are: a controller has only so much of a frame for them, and a tree full
// of mice would otherwise crowd out every other transfer. Each queue is polled once in `PERIODIC_BRANCHES` frames,
// which is more often than the devices here ask for.
constexpr size_t PERIODIC_BRANCHES = 8;

class Periodic {
public:
    explicit Periodic(std::array<Schedule::Link*, PERIODIC_BRANCHES> heads)
        : branches_{std::apply([](auto*... head) { return std::array{Schedule{*head}...}; }, heads)} {}

    // Into the list that holds the fewest.
    void insert(Schedule::Link& next, uint32_t pointer);
    void remove(Schedule::Link& next);

private:
    std::array<Schedule, PERIODIC_BRANCHES> branches_;
};

} // namespace drivers::usb::polled

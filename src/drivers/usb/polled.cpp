#include "drivers/usb/polled.h"

#include "drivers/usb/waiting.h"
#include "drivers/wait.h"

namespace drivers::usb::polled {
namespace {

constexpr uint8_t LAST_ADDRESS = 127;
constexpr uint64_t CONTROL_TIMEOUT_MS = 2000;
constexpr uint64_t SET_ADDRESS_RECOVERY_MS = 2;
constexpr size_t ENDPOINT_INDEXES = 32;
constexpr uint8_t CONTROL_INDEX = 0;

class Slot final : public host::Slot {
public:
    static std::optional<std::shared_ptr<Slot>> create(Controller& controller, uint8_t address, Route route,
                                                       Speed speed) {
        auto slot = std::make_shared<Slot>(controller, address, route, speed, TRY(Dma::alloc(CONTROL_PAGES)));
        return slot->open(CONTROL_INDEX, slot->ep0_) ? std::optional{slot} : std::nullopt;
    }

    // Endpoint 0 talks to address 0 until `set_address`.
    Slot(Controller& controller, uint8_t address, Route route, Speed speed, Dma control_buffer)
        : host::Slot(controller, address, route, speed, std::move(control_buffer)), controller_(controller),
          ep0_{.speed = speed, .route = route, .endpoint = {.max_packet = default_max_packet(speed)}} {}

    bool set_address() {
        if (!control_out({TO_DEVICE, SET_ADDRESS, number}))
            return false;
        delay_ms(SET_ADDRESS_RECOVERY_MS);
        ep0_.address = number;
        return retarget_ep0();
    }

    bool set_ep0_max_packet(uint16_t max_packet) override {
        ep0_.endpoint.max_packet = max_packet;
        return retarget_ep0();
    }

    bool reset_endpoint(uint8_t address) override {
        return with_queue(host::endpoint_index(address), [](Endpoint& endpoint) { endpoint.queue->reset_toggle(); });
    }

    bool start_interrupt_pipe(uint8_t address, size_t length, host::Callback callback) override {
        const uint8_t index = host::endpoint_index(address);
        const uint32_t bit = uint32_t{1} << index;
        auto buffer = Dma::alloc(1);
        if (!buffer || (pipes_ & bit))
            return false;

        return with_queue(index, [&](Endpoint& endpoint) {
            endpoint.callback = std::move(callback);
            endpoint.pipe_buffer = std::move(*buffer);
            endpoint.queue->start_pipe(endpoint.pipe_buffer, std::clamp<size_t>(length, 1, host::MAX_PIPE_LENGTH));
            pipes_ |= bit;
        });
    }

    // Any thread may poll, also one that waits for a transfer of this device. A pipe that another thread is
    // collecting from is left to it.
    void poll() {
        const uint32_t pipes = pipes_;
        for (uint8_t index = 0; index < ENDPOINT_INDEXES; ++index) {
            if (!(pipes & uint32_t{1} << index))
                continue;
            const auto endpoint = endpoints_[index].try_lock();
            if (!endpoint || gone() || !(*endpoint)->queue)
                continue;
            (*endpoint)->queue->collect((*endpoint)->pipe_buffer, [&](base::Bytes report) {
                if (!report.empty())
                    (*endpoint)->callback(report);
            });
        }
    }

private:
    struct Endpoint {
        host::Callback callback;
        Dma pipe_buffer;
        std::unique_ptr<Queue> queue;
    };

    bool open(uint8_t index, const Target& target) {
        const auto endpoint = endpoints_[index].lock();
        endpoint->queue = controller_.open_queue(target);
        return endpoint->queue != nullptr;
    }

    bool with_queue(uint8_t index, base::FunctionRef<void(Endpoint&)> action) {
        const auto endpoint = endpoints_[index].lock();
        if (gone() || !endpoint->queue)
            return false;
        action(*endpoint);
        return true;
    }

    bool retarget_ep0() {
        return with_queue(CONTROL_INDEX, [&](Endpoint& endpoint) { endpoint.queue->retarget(ep0_); });
    }

    Transfer run(uint8_t index, std::span<const Stage> stages, uint64_t timeout_ms) {
        std::optional<Transfer> result;
        with_queue(index, [&](Endpoint& endpoint) {
            endpoint.queue->start(stages);
            // Input from other devices goes on meanwhile, and a device that is pulled out ends the wait.
            await(POLLED, allowed_ms(timeout_ms), [&] {
                result = endpoint.queue->check();
                if (result || gone())
                    return true;
                host::service_pipes();
                return !present();
            });
            if (!result)
                endpoint.queue->abort();
        });
        return result.value_or(std::unexpected(TransferError::NoAnswer));
    }

    Transfer run_control(const ControlTransfer& transfer) override {
        std::vector<Stage> stages{{Token::Setup, transfer.setup, false, false}};
        if (transfer.data.length > 0)
            stages.push_back({transfer.in ? Token::In : Token::Out, transfer.data, true});
        stages.push_back({transfer.status_is_in() ? Token::In : Token::Out, {transfer.setup.phys, 0}, true, false});
        return run(CONTROL_INDEX, stages, CONTROL_TIMEOUT_MS);
    }

    Transfer run_bulk(uint8_t address, host::Buffer buffer, uint64_t timeout_ms) override {
        const Stage stage{(address & DIRECTION_IN) ? Token::In : Token::Out, buffer};
        return run(host::endpoint_index(address), {&stage, 1}, timeout_ms);
    }

    bool add_endpoints(std::span<const EndpointInfo> endpoints) override {
        return std::ranges::all_of(endpoints, [&](const EndpointInfo& endpoint) {
            return open(host::endpoint_index(endpoint.address), {number, speed, route, endpoint});
        });
    }

    void release() override {
        controller_.park(number, route);
        for (auto& guarded : endpoints_) {
            const auto endpoint = guarded.lock();
            endpoint->queue.reset(); // before the buffer that it writes to
            *endpoint = {};
        }
    }

    Controller& controller_;
    std::array<sched::mutex::Mutex<Endpoint>, ENDPOINT_INDEXES> endpoints_;

    // Only the enumerating thread uses this.
    Target ep0_;
    std::atomic<uint32_t> pipes_{0}; // one bit for each endpoint index that has a pipe
};

} // namespace

std::vector<Piece> split(std::span<const Stage> stages, size_t limit) {
    std::vector<Piece> pieces;
    for (Stage rest : stages) {
        while (rest.buffer.length > limit) {
            pieces.push_back({{rest.token, {rest.buffer.phys, limit}, rest.toggle, rest.is_data}, false});
            rest.buffer = {rest.buffer.phys + limit, rest.buffer.length - limit};
            rest.toggle.reset();
        }
        pieces.push_back({rest, true});
    }
    return pieces;
}

std::vector<Stage> report_stages(const Dma& buffer, size_t length, size_t packet_size) {
    constexpr size_t LONGEST_REPORT = 64;
    length = std::clamp<size_t>(std::min(length, packet_size), 1, LONGEST_REPORT);

    std::vector<Stage> reports;
    for (size_t index = 0; index < QUEUED_REPORTS; ++index)
        reports.push_back({Token::In, {buffer.phys() + index * LONGEST_REPORT, length}});
    return reports;
}

std::vector<uint8_t> Controller::take_port_changes() {
    std::vector<uint8_t> changed;
    for (uint8_t port = 1; port <= max_ports; ++port) {
        if (connection_changed(port))
            changed.push_back(port);
    }
    return changed;
}

std::optional<uint8_t> Controller::free_address() {
    std::vector<std::pair<uint8_t, Route>> parked = std::exchange(*parked_.lock(), {});
    std::erase_if(parked, [&](const auto& entry) { return !holds(entry.second, false); });
    const auto busy = [&](uint8_t address) {
        return slot(address) || std::ranges::contains(parked, address, &std::pair<uint8_t, Route>::first);
    };

    parked_.lock()->append_range(parked);
    for (uint8_t address = 1; address <= LAST_ADDRESS; ++address) {
        if (!busy(address))
            return address;
    }
    return std::nullopt;
}

std::optional<Speed> Controller::reset_port(uint8_t port) {
    // Whatever answered at a parked address on the port is back at address 0 afterwards.
    std::erase_if(*parked_.lock(), [&](const auto& entry) { return entry.second.root_port == port; });
    return reset_root_port(port);
}

void Controller::park(uint8_t address, Route route) {
    if (route.depth == 0 && holds(route, false))
        parked_.lock()->emplace_back(address, route);
}

base::Result<host::SlotHandle> Controller::address_device(Route route, Speed speed) {
    const uint8_t address = TRY_OR(free_address(), "no free USB address");
    const auto slot = TRY_OR(Slot::create(*this, address, route, speed), "out of memory");
    enter(slot);
    if (slot->set_address())
        return slot;

    disable_slot(*slot);
    return std::unexpected("set address failed");
}

void Controller::poll() {
    for (const host::SlotHandle& slot : slots())
        static_cast<Slot&>(*slot).poll();
}

void Schedule::insert(Link& next, uint32_t pointer) {
    const auto links = links_.lock();
    Link& head = *links->front();
    next = head;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    head = pointer;
    links->insert(links->begin() + 1, &next);
}

bool Schedule::remove(Link& next) {
    const auto links = links_.lock();
    const auto place = std::ranges::find(*links, &next);
    if (place == links->end() || place == links->begin())
        return false;
    **std::prev(place) = next;
    links->erase(place);
    return true;
}

void Periodic::insert(Schedule::Link& next, uint32_t pointer) {
    std::ranges::min_element(branches_, {}, [](Schedule& branch) { return branch.length(); })->insert(next, pointer);
}

void Periodic::remove(Schedule::Link& next) {
    for (Schedule& branch : branches_) {
        if (branch.remove(next))
            return;
    }
}

// Far below what a controller walks in a frame, and above the hubs of a full tree, whose ports are polled in turn.
constexpr size_t CONTROL_SEATS = 24;

void Seats::claim(Seat& seat) {
    const auto seated = seated_.lock();
    std::erase(*seated, &seat);
    if (!seat.linked_) {
        const auto idle =
            std::ranges::find_if(seated->rbegin(), seated->rend(), [](Seat* other) { return !other->busy_; });
        if (seated->size() >= CONTROL_SEATS && idle != seated->rend()) {
            (*idle)->leave_schedule();
            (*idle)->linked_ = false;
            seated->erase(std::next(idle).base());
        }
        seat.enter_schedule();
        seat.linked_ = true;
    }
    seat.busy_ = true;
    seated->insert(seated->begin(), &seat);
}

void Seats::vacate(Seat& seat) {
    const auto seated = seated_.lock();
    seat.busy_ = false;
}

void Seats::forget(Seat& seat) {
    const auto seated = seated_.lock();
    std::erase(*seated, &seat);
    if (std::exchange(seat.linked_, false))
        seat.leave_schedule();
}

} // namespace drivers::usb::polled

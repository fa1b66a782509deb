// The boot-time check of the TCP engine: a client and a server, joined by a wire that loses and delays segments.
#include <algorithm>

#include "net/tcp/tcp.h"

namespace net::tcp {
namespace {

constexpr wire::Ipv4 CLIENT{{10, 0, 0, 1}};
constexpr wire::Ipv4 SERVER{{10, 0, 0, 2}};

struct Pair {
    static uint32_t server_iss() { return 0x1234'5678; }

    Tcp client{server_iss};
    Tcp server{server_iss};

    std::vector<Outgoing> take_segments() {
        auto segments = std::exchange(client.outgoing(), {});
        segments.append_range(std::exchange(server.outgoing(), {}));
        return segments;
    }

    void deliver(uint64_t now, const Outgoing& segment) {
        if (segment.destination == SERVER)
            server.input(now, CLIENT, {segment.header, segment.payload});
        else
            client.input(now, SERVER, {segment.header, segment.payload});
    }

    void exchange_once() {
        for (const Outgoing& segment : take_segments())
            deliver(0, segment);
    }
};

class Transfer {
public:
    bool succeeds() {
        for (size_t index = 0; index < payload_.size(); ++index)
            payload_[index] = 31 * index % 251;

        const auto listener = pair_.server.listen(PORT);
        const auto sender = pair_.client.connect(now_, SERVER, PORT, ISS_NEAR_WRAP);
        if (!listener || !sender)
            return false;

        const auto server_is_idle = [&] { return pair_.server.sockets().size() == 1; };
        for (int step = 0; step < MAX_STEPS && (pair_.client.state(*sender) || !server_is_idle()); ++step) {
            now_ += STEP_MS;
            run_client(*sender);
            run_server(*listener);
            carry_segments();
            pair_.client.poll(now_);
            pair_.server.poll(now_);
        }
        return received_ == payload_ && dropped_ > 0 && server_is_idle() && largest_window_ > UINT16_MAX;
    }

private:
    static constexpr uint16_t PORT = 80;
    static constexpr uint32_t ISS_NEAR_WRAP = 0xFFFF'FF00;
    static constexpr size_t PAYLOAD_SIZE = 200'000;
    static constexpr size_t WRITE_SIZE = 3000;
    static constexpr size_t READ_SIZE = 4096;
    static constexpr uint64_t STEP_MS = 5;
    static constexpr int MAX_STEPS = 20'000;
    static constexpr int DROP_EVERY = 7;
    static constexpr int MAX_DROPS = 40;
    static constexpr int DELAY_EVERY = 5;

    void run_client(Id sender) {
        if (pair_.client.state(sender) != State::Established || unsent_.empty())
            return;

        largest_window_ = std::max(largest_window_, pair_.client.connection(sender)->snd_wnd);
        const base::Bytes piece = unsent_.first(std::min(unsent_.size(), WRITE_SIZE));
        unsent_ = unsent_.subspan(pair_.client.send(now_, sender, piece).value_or(0));
        if (unsent_.empty())
            pair_.client.close(now_, sender);
    }

    void run_server(Id listener) {
        if (!receiver_)
            receiver_ = pair_.server.accept(listener);

        while (receiver_) {
            const auto piece = pair_.server.receive(now_, *receiver_, READ_SIZE);
            if (!piece)
                return;

            if (const Data* data = std::get_if<Data>(&*piece)) {
                received_.append_range(*data);
            } else {
                (void)pair_.server.send(now_, *receiver_, base::as_bytes("bye"));
                pair_.server.close(now_, *receiver_);
                receiver_ = std::unexpected(Error::NotConnected);
            }
        }
    }

    void carry_segments() {
        const auto late = std::exchange(delayed_, {});
        for (Outgoing& segment : pair_.take_segments()) {
            ++numbered_;
            if (!segment.payload.empty() && numbered_ % DROP_EVERY == 0 && dropped_ < MAX_DROPS)
                ++dropped_;
            else if (numbered_ % DELAY_EVERY == 0 && !std::ranges::contains(delayed_, segment))
                delayed_.push_back(std::move(segment));
            else
                pair_.deliver(now_, segment);
        }
        for (const Outgoing& segment : late)
            pair_.deliver(now_, segment);
    }

    Pair pair_;
    uint64_t now_ = 0;
    Data payload_ = Data(PAYLOAD_SIZE);
    base::Bytes unsent_ = payload_;
    Result<Id> receiver_ = std::unexpected(Error::WouldBlock);
    Data received_;
    uint32_t largest_window_ = 0;
    std::vector<Outgoing> delayed_;
    int numbered_ = 0;
    int dropped_ = 0;
};

bool closed_port_refuses() {
    Pair pair;
    const auto id = pair.client.connect(0, SERVER, 81, 1);
    pair.exchange_once();
    pair.exchange_once();
    return id && pair.client.connection(*id)->error == Error::Refused;
}

bool scaling_needs_both_ends() {
    Pair pair;
    const auto id = pair.client.connect(0, SERVER, 90, 7);
    if (!id || !pair.server.listen(90))
        return false;

    pair.client.outgoing().front().header.wscale.reset();
    pair.exchange_once();
    if (pair.server.outgoing().size() != 1 || pair.server.outgoing().front().header.wscale)
        return false;

    pair.exchange_once();
    const Tcb& tcb = *pair.client.connection(*id);
    return tcb.state == State::Established && tcb.snd_wscale == 0 && tcb.rcv_wscale == 0;
}

} // namespace

bool self_test() {
    return Transfer{}.succeeds() && closed_port_refuses() && scaling_needs_both_ends();
}

} // namespace net::tcp

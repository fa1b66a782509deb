// One TCP connection: its control block, with the field names of RFC 793, and the steps that work on it alone.
// output.cpp sends, input.cpp receives and timers.cpp retransmits. Times are in milliseconds.
#pragma once

#include <map>
#include <variant>
#include <vector>

#include "base/math.h"
#include "net/tcp/byte_queue.h"
#include "net/tcp/types.h"
#include "net/wire.h"

namespace net::tcp {

constexpr size_t SEND_BUFFER_SIZE = 256 * base::KIB;
constexpr size_t RECEIVE_BUFFER_SIZE = base::MIB;
constexpr size_t CLEAN_WINDOW = 512 * base::KIB;
constexpr size_t LOSSY_WINDOW = 128 * base::KIB;
constexpr uint16_t OUR_MSS = 1460;
constexpr uint16_t DEFAULT_MSS = 536;
constexpr uint8_t OUR_WSCALE = 5;
constexpr uint64_t INITIAL_RTO = 1000;
constexpr uint64_t MIN_RTO = 200;
constexpr uint64_t MAX_RTO = 60'000;
constexpr uint32_t DUPLICATES_FOR_LOSS = 3;

// Sequence numbers wrap, so they are ordered by the sign of their difference.
constexpr bool before(uint32_t earlier, uint32_t later) {
    return static_cast<int32_t>(earlier - later) < 0;
}

constexpr bool after(uint32_t later, uint32_t earlier) {
    return before(earlier, later);
}

// A true order only among numbers that lie within one window.
struct SequenceOrder {
    bool operator()(uint32_t left, uint32_t right) const { return before(left, right); }
};

// Data that came before what it follows, by the sequence number that it starts at, charged to its connection.
class OutOfOrder {
public:
    explicit OutOfOrder(BufferAccount& account) : account_(account) {}
    OutOfOrder(const OutOfOrder&) = delete;
    ~OutOfOrder() { clear(); }

    bool empty() const { return pieces_.empty(); }
    size_t pieces() const { return pieces_.size(); }
    size_t bytes() const { return bytes_; }
    bool contains(uint32_t seq) const { return pieces_.contains(seq); }

    // Keeps a copy, unless the pool cannot spare the memory.
    void hold(uint32_t seq, base::Bytes data);

    // Not when it is empty.
    uint32_t first_seq() const { return pieces_.begin()->first; }
    base::Buffer<> take_first();

    // Gives up all of it: the peer sends again what was never acknowledged.
    void clear();

private:
    // What the map's node costs beside the bytes.
    static constexpr size_t PIECE_COST = 64;

    std::map<uint32_t, base::Buffer<>, SequenceOrder> pieces_;
    size_t bytes_ = 0;
    BufferAccount& account_;
};

struct Outgoing {
    wire::Ipv4 destination;
    wire::TcpHeader header;
    std::vector<uint8_t> payload;

    bool operator==(const Outgoing&) const = default;
};

// The segments that wait for the stack to send them.
struct Outbox {
    std::vector<Outgoing> segments;
    uint64_t resets_sent = 0;

    // Answers a segment that belongs to no connection.
    void send_reset_for(wire::Ipv4 destination, const wire::TcpSegment& stray);
};

// Bytes, of which there is at least one, or the end of the stream.
using Data = std::vector<uint8_t>;
struct End {};
using Received = std::variant<Data, End>;

struct Tcb {
    Tcb(Outbox& outbox, BufferPool& pool, wire::Ipv4 remote, uint16_t remote_port, uint16_t local_port, uint32_t iss);

    // The owner's operations.
    void open_actively(uint64_t now);
    void open_passively(uint64_t now, const wire::TcpSegment& syn);
    // As if it had answered this SYN, whose answer left no state behind.
    void open_from_cookie(const wire::TcpSegment& syn);
    Result<size_t> send(uint64_t now, base::Bytes data);
    Result<Received> receive(uint64_t now, size_t max);
    void abort();
    bool readable() const;
    bool can_send() const;

    void input(uint64_t now, const wire::TcpSegment& segment);

    // Runs the timers that are due. Only then is there anything for it to do.
    void poll(uint64_t now);

    // The earliest of its timers, when one runs.
    std::optional<uint64_t> next_deadline() const;

    // A router says that a segment which starts at `seq` did not cross a link of `mtu` bytes.
    void path_too_big(uint64_t now, uint32_t seq, uint16_t mtu);

    // Sends what the windows allow, the FIN when its turn has come, or else an acknowledgment if one is due.
    void transmit(uint64_t now);

    // Closed, with no owner left to ask why.
    bool is_garbage() const { return state == State::Closed && (orphaned || listener); }

    bool is_opening() const { return state == State::SynSent || state == State::SynReceived; }

    wire::Ipv4 remote;
    uint16_t remote_port;
    uint16_t local_port;
    std::optional<Id> listener; // that made it, until it is accepted
    BufferAccount account;      // of every byte that it keeps

    State state = State::Closed;
    std::optional<Error> error;
    bool orphaned = false;           // the owner has closed it
    bool close_requested = false;    // a FIN follows the queued data
    std::optional<uint32_t> fin_seq; // of our FIN, once it has been sent
    bool fin_received = false;
    bool ack_pending = false;
    std::optional<uint64_t> ack_deadline; // until which a pending acknowledgment may wait for the next segment

    uint32_t iss;
    uint32_t snd_una = iss;
    uint32_t snd_nxt = iss + 1; // a time-out pulls it back to `snd_una`
    uint32_t snd_max = iss + 1; // and this stays
    uint32_t snd_wnd = DEFAULT_MSS;
    uint32_t snd_wl1 = 0;
    uint32_t snd_wl2 = 0;
    uint32_t max_snd_wnd = 0; // the widest the peer has ever offered
    uint8_t snd_wscale = 0;

    // Segment sizes. The path MTU is learnt from routers (RFC 1191) and, where they stay silent, by probing (RFC 4821):
    // when full segments are lost time after time, smaller ones go, and one segment at a time of a size half-way to the
    // ceiling tries whether it crosses.
    struct MssProbe {
        uint32_t seq;
        uint32_t size;
    };
    uint32_t mss = DEFAULT_MSS;             // what is sent
    uint32_t mss_ceiling = DEFAULT_MSS + 1; // the smallest size known or taken not to cross
    std::optional<MssProbe> mss_probe;
    ByteQueue send_buffer{account};    // from `snd_una` on
    std::optional<uint32_t> probe_end; // what acknowledges the byte of the last window probe

    uint32_t rcv_nxt = 0;
    uint8_t rcv_wscale = 0;
    uint32_t rcv_mss = 0; // the longest segment that the peer has sent: what it takes as full
    uint32_t last_window = UINT16_MAX; // as last advertised
    uint32_t last_ack = 0;             // and what that acknowledged
    ByteQueue receive_buffer{account};
    OutOfOrder out_of_order{account};
    bool seen_loss = false; // a segment came before one that it follows

    std::optional<uint64_t> last_challenge; // when an odd RST, SYN or acknowledgment was last answered

    std::optional<uint64_t> rto_deadline;
    std::optional<uint64_t> persist_deadline;
    uint64_t probe_interval = INITIAL_RTO;     // until the next window probe
    std::optional<uint64_t> linger_deadline;   // the end of FIN-WAIT-2 or TIME-WAIT
    std::optional<uint64_t> peer_lingers_from; // when the peer, which closed first, went into TIME-WAIT

    // RFC 6298.
    struct RttSample {
        uint32_t end_seq;
        uint64_t started;
    };
    std::optional<RttSample> rtt_sample;
    std::optional<uint64_t> srtt;
    uint64_t rttvar = 0;
    uint64_t rto = INITIAL_RTO;

    // NewReno.
    uint32_t cwnd = 0;
    uint32_t ssthresh = UINT32_MAX;
    uint32_t dup_acks = 0;
    uint32_t bytes_acked = 0; // in congestion avoidance, towards the next segment of window
    bool in_recovery = false;
    uint32_t recover = iss;

    uint32_t retries = 0; // time-outs in a row, and window probes once it is orphaned
    uint32_t probes_unanswered = 0;
    uint64_t retransmissions = 0;
    uint64_t segments_sent = 0;
    uint64_t segments_received = 0;

    std::optional<uint64_t> scheduled; // where the engine's list of timers holds it

private:
    uint32_t flight() const { return snd_nxt - snd_una; }
    uint32_t congestion_window() const;
    uint32_t receive_window() const;
    uint32_t advertised_window() const;
    bool fin_acknowledged() const { return fin_seq && after(snd_una, *fin_seq); }

    // output.cpp
    void emit(uint32_t seq, uint8_t flags, Data payload = {});
    void emit_syn();
    void acknowledge(uint64_t now);
    void transmit_data(uint64_t now);
    void transmit_fin(uint64_t now);
    void count_as_sent(uint64_t now, uint32_t length);
    void retransmit_first();
    uint32_t probe_size() const;
    void forget_lost_probe();

    // input.cpp
    void adopt_syn(const wire::TcpSegment& syn);
    void input_in_syn_sent(uint64_t now, const wire::TcpSegment& segment);
    void input_synchronized(uint64_t now, const wire::TcpSegment& segment);
    bool is_acceptable(const wire::TcpSegment& segment) const;
    void challenge(uint64_t now);
    bool acknowledges_new(uint32_t ack) const { return after(ack, snd_una) && !after(ack, snd_max); }
    bool is_plausible_ack(uint32_t ack) const;
    bool completes_simultaneous_open(const wire::TcpSegment& segment) const;
    bool repeats_the_peers_fin(const wire::TcpSegment& segment) const;
    void establish(uint32_t ack);
    void process_ack(uint64_t now, const wire::TcpSegment& segment);
    void process_new_ack(uint64_t now, uint32_t ack);
    void process_duplicate_ack();
    void grow_window(uint32_t acked);
    void update_send_window(const wire::TcpSegment& segment);
    void follow_acknowledged_fin(uint64_t now);
    void process_fin(uint64_t now, uint32_t seq);
    void accept_data(uint64_t now, uint32_t seq, base::Bytes data);
    void deliver(uint32_t seq, base::Bytes data);
    void hold_out_of_order(uint32_t seq, base::Bytes data);

    // timers.cpp
    void update_rtt(uint64_t round_trip);
    void finish_rtt_sample(uint64_t now);
    void halve_threshold();
    uint64_t back_off(uint64_t now);
    void give_up();
    void retransmission_timeout(uint64_t now);
    void probe_window(uint64_t now);
    void linger(uint64_t now, State waiting);
    void end(std::optional<Error> reason);

    Outbox& outbox_;
};

} // namespace net::tcp

// What time alone does to a connection: retransmission, window probes and the end of its last states.
#include "net/tcp/tcb.h"

namespace net::tcp {
namespace {

constexpr uint32_t HANDSHAKE_RETRIES = 5;
constexpr uint32_t DATA_RETRIES = 10;
constexpr uint32_t BLACK_HOLE_RETRIES = 3; // time-outs in a row that make a path suspect (R1 of RFC 1122 4.2.3.5)
constexpr uint64_t CLOCK_GRANULARITY = 10;
constexpr uint64_t TIME_WAIT_MS = 10'000;
constexpr uint64_t FIN_WAIT_2_MS = 60'000;

bool is_due(std::optional<uint64_t> deadline, uint64_t now) {
    return deadline && *deadline <= now;
}

} // namespace

void Tcb::poll(uint64_t now) {
    if (is_due(linger_deadline, now))
        end(std::nullopt);
    if (is_due(rto_deadline, now))
        retransmission_timeout(now);
    if (is_due(persist_deadline, now))
        probe_window(now);
    if (is_due(ack_deadline, now))
        ack_deadline.reset();
    transmit(now);
}

std::optional<uint64_t> Tcb::next_deadline() const {
    std::optional<uint64_t> earliest;
    for (const std::optional<uint64_t> deadline :
         {linger_deadline, rto_deadline, persist_deadline, ack_pending ? ack_deadline : std::nullopt}) {
        if (deadline && (!earliest || *deadline < *earliest))
            earliest = deadline;
    }
    return earliest;
}

void Tcb::update_rtt(uint64_t round_trip) {
    if (srtt) {
        const uint64_t deviation = std::max(*srtt, round_trip) - std::min(*srtt, round_trip);
        rttvar = (3 * rttvar + deviation) / 4;
        srtt = (7 * *srtt + round_trip) / 8;
    } else {
        rttvar = round_trip / 2;
        srtt = round_trip;
    }
    rto = std::clamp(*srtt + std::max(CLOCK_GRANULARITY, 4 * rttvar), MIN_RTO, MAX_RTO);
}

void Tcb::finish_rtt_sample(uint64_t now) {
    if (rtt_sample)
        update_rtt(std::max<uint64_t>(now - rtt_sample->started, 1));
    rtt_sample.reset();
}

void Tcb::halve_threshold() {
    ssthresh = std::max((snd_max - snd_una) / 2, 2 * mss);
    bytes_acked = 0;
}

// Doubles the time-out and gives the next deadline.
uint64_t Tcb::back_off(uint64_t now) {
    rto = std::min(2 * rto, MAX_RTO);
    return now + rto;
}

void Tcb::give_up() {
    // An unanswered handshake with a listener most likely came from a forged address.
    if (!(state == State::SynReceived && listener))
        emit(snd_max, wire::RST | wire::ACK);
    end(Error::TimedOut);
}

void Tcb::retransmission_timeout(uint64_t now) {
    if (++retries > (is_opening() ? HANDSHAKE_RETRIES : DATA_RETRIES))
        return give_up();

    if (is_opening()) {
        retransmit_first();
    } else {
        // Full segments that time out again and again may be too big for a link whose router says nothing (RFC
        // 4821); the size that every IPv4 path carries goes instead, and probes find the way back up.
        forget_lost_probe();
        if (retries == BLACK_HOLE_RETRIES)
            mss = std::min<uint32_t>(mss, DEFAULT_MSS);

        // Everything unacknowledged goes again, in slow start.
        halve_threshold();
        cwnd = mss;
        in_recovery = false;
        dup_acks = 0;
        rtt_sample.reset();
        ++retransmissions;
        snd_nxt = snd_una;
    }
    rto_deadline = back_off(now);
}

// One byte beyond a closed window makes the peer repeat its window, in case the update that opened it was lost. The
// probes back off by themselves, and leave the time-out of the data as it is.
void Tcb::probe_window(uint64_t now) {
    if (flight() < send_buffer.size()) {
        // An owner may wait as long as the peer answers the probes (RFC 1122 4.2.2.17). Without an owner, nobody else
        // would ever free the buffer.
        const bool orphan_waited_enough = orphaned && ++retries > DATA_RETRIES;
        if (orphan_waited_enough || ++probes_unanswered > DATA_RETRIES)
            return give_up();

        emit(snd_nxt, wire::ACK, send_buffer.peek(flight(), 1));
        probe_end = snd_nxt + 1;
    }
    probe_interval = std::min(2 * probe_interval, MAX_RTO);
    persist_deadline = now + probe_interval;
}

// Only a connection that its owner has closed gets this far, so nobody misses it when the time is up.
void Tcb::linger(uint64_t now, State waiting) {
    state = waiting;
    linger_deadline = now + (waiting == State::TimeWait ? TIME_WAIT_MS : FIN_WAIT_2_MS);
}

void Tcb::end(std::optional<Error> reason) {
    state = State::Closed;
    error = reason;
    rto_deadline.reset();
    persist_deadline.reset();
    linger_deadline.reset();
}

} // namespace net::tcp

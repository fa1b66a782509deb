// What a connection does with a segment: the state machine of RFC 793, NewReno, and reassembly.
#include "net/tcp/tcb.h"

namespace net::tcp {
namespace {

using wire::ACK, wire::FIN, wire::RST, wire::SYN;
using wire::TcpSegment;

constexpr uint16_t MIN_MSS = 64;
constexpr uint8_t MAX_WSCALE = 14;
constexpr uint32_t INITIAL_SEGMENTS = 10;

// A true peer that lost track needs one answer to find its way back; a forger who sprays the window would otherwise
// get one for each guess, and with it a flood of our segments to wherever it pleases (RFC 5961, section 7).
constexpr uint64_t CHALLENGE_INTERVAL_MS = 500;

// A whole window of ordinary segments. Without this limit, one-byte segments would cost a hundred times their size.
constexpr size_t MAX_OUT_OF_ORDER_SEGMENTS = 2048;

// The most in-order data that one acknowledgment may wait to cover on a clean wire: as much as a receiver that joins
// segments gets in one.
constexpr uint32_t STRETCHED_ACK = 64 * 1024;

// Before that, while the peer's window is still opening, every second one counts.
constexpr uint64_t QUICK_SEGMENTS = 256;

} // namespace

void Tcb::input(uint64_t now, const TcpSegment& segment) {
    ++segments_received;
    if (state == State::SynSent)
        return input_in_syn_sent(now, segment);
    if (state == State::SynReceived && completes_simultaneous_open(segment)) {
        finish_rtt_sample(now);
        establish(segment.ack);
        snd_wnd = segment.window;
        max_snd_wnd = std::max(max_snd_wnd, snd_wnd);
        snd_wl1 = segment.seq;
        snd_wl2 = segment.ack;
        return transmit(now);
    }

    // Our acknowledgment of its FIN was lost, and the peer still waits for one.
    if (state == State::TimeWait && repeats_the_peers_fin(segment)) {
        linger(now, State::TimeWait);
        return acknowledge(now);
    }

    // A bare acknowledgment or a SYN outside the window costs whoever forges it nothing, so its answers are limited as
    // those of guesses inside it. Data outside it is answered at once: it may be a segment again whose acknowledgment
    // was lost, or a probe of our closed window.
    if (!is_acceptable(segment)) {
        if (segment.has(RST))
            return;
        if (segment.payload.empty() && !segment.has(FIN))
            return challenge(now);
        acknowledge(now);
    } else if (segment.has(RST) && segment.seq == rcv_nxt) {
        end(Error::Reset);
    } else if (segment.has(RST | SYN)) {
        challenge(now); // a true peer answers this with an exact reset; one that guessed never sees it
    } else if (segment.has(ACK)) {
        input_synchronized(now, segment);
    }
}

void Tcb::adopt_syn(const TcpSegment& syn) {
    rcv_nxt = syn.seq + 1;
    mss = std::clamp(syn.mss.value_or(DEFAULT_MSS), MIN_MSS, OUR_MSS);
    mss_ceiling = mss + 1;
    cwnd = INITIAL_SEGMENTS * mss;
    snd_wnd = syn.window;
    max_snd_wnd = snd_wnd;
    snd_wl1 = syn.seq;
    snd_wl2 = syn.ack;

    if (syn.wscale) {
        snd_wscale = std::min(*syn.wscale, MAX_WSCALE);
        rcv_wscale = OUR_WSCALE;
    }
}

void Tcb::input_in_syn_sent(uint64_t now, const TcpSegment& segment) {
    if (segment.has(ACK) && !acknowledges_new(segment.ack))
        return outbox_.send_reset_for(remote, segment);
    if (segment.has(ACK) && segment.has(RST))
        return end(Error::Refused);
    if (segment.has(RST) || !segment.has(SYN))
        return;

    adopt_syn(segment);
    if (!segment.has(ACK)) {
        state = State::SynReceived; // both ends opened at once
        return emit_syn();
    }

    finish_rtt_sample(now);
    establish(segment.ack);
    acknowledge(now);
}

void Tcb::input_synchronized(uint64_t now, const TcpSegment& segment) {
    using enum State;

    if (state == SynReceived) {
        if (!acknowledges_new(segment.ack))
            return outbox_.send_reset_for(remote, segment);
        establish(segment.ack);
        update_send_window(segment);
    }

    // The byte of a window probe counts as sent once the peer shows that it took it.
    if (segment.ack == probe_end) {
        snd_max = std::max(snd_max, segment.ack, SequenceOrder{});
        probe_end.reset();
    }

    // An acknowledgment of what was never sent, or of what the peer cannot still be acknowledging (RFC 5961), is
    // answered with ours and the segment dropped: whoever only guessed a sequence number inside the window learns
    // nothing from it, and a true peer that lost track sees where we are.
    if (!is_plausible_ack(segment.ack))
        return challenge(now);

    process_ack(now, segment);
    follow_acknowledged_fin(now);
    if (state == Closed)
        return;

    if (!segment.payload.empty() && (state == Established || state == FinWait1 || state == FinWait2))
        accept_data(now, segment.seq, segment.payload);
    if (segment.has(FIN))
        process_fin(now, segment.seq + segment.payload.size());
    transmit(now);
}

// Within the window as last offered, even where the pool has since shrunk it: a peer that sent into it has done no
// wrong, and its acknowledgments must still count. What finds no room is dropped, and sent again.
bool Tcb::is_acceptable(const TcpSegment& segment) const {
    const uint32_t right_edge = last_ack + last_window;
    const uint32_t offered = after(right_edge, rcv_nxt) ? right_edge - rcv_nxt : 0;
    const uint32_t window = std::max(receive_window(), offered);
    const auto in_window = [&](uint32_t seq) { return seq - rcv_nxt < window; };

    if (segment.length() == 0)
        return segment.seq == rcv_nxt || in_window(segment.seq);
    return in_window(segment.seq) || in_window(segment.seq + segment.length() - 1);
}

// Each connection answers at most one such segment in each interval. The limit is the connection's own: one that the
// whole machine shared would tell a forger, by the answers that others get, when its guess had hit.
void Tcb::challenge(uint64_t now) {
    if (last_challenge && now - *last_challenge < CHALLENGE_INTERVAL_MS)
        return;
    last_challenge = now;
    acknowledge(now);
}

// When both ends open at once, the peer's SYN comes again with the acknowledgment of ours (RFC 793, figure 8). That SYN
// lies before `rcv_nxt` and so outside the window, yet it is what completes the handshake; the window in it is not
// scaled, as in any SYN.
bool Tcb::completes_simultaneous_open(const TcpSegment& segment) const {
    return segment.has(SYN) && segment.has(ACK) && !segment.has(RST) && segment.seq + 1 == rcv_nxt &&
           acknowledges_new(segment.ack);
}

bool Tcb::is_plausible_ack(uint32_t ack) const {
    return !after(ack, snd_max) && !before(ack, snd_una - max_snd_wnd);
}

bool Tcb::repeats_the_peers_fin(const TcpSegment& segment) const {
    return fin_received && segment.has(FIN) && segment.has(ACK) && !segment.has(RST | SYN) &&
           segment.seq + segment.payload.size() + 1 == rcv_nxt && is_plausible_ack(segment.ack);
}

void Tcb::establish(uint32_t ack) {
    state = State::Established;
    snd_una = ack;
    rto_deadline.reset();
    retries = 0;
}

void Tcb::process_ack(uint64_t now, const TcpSegment& segment) {
    probes_unanswered = 0;
    const bool tells_nothing_new =
        segment.payload.empty() && segment.ack == snd_una && uint32_t{segment.window} << snd_wscale == snd_wnd;

    if (after(segment.ack, snd_una))
        process_new_ack(now, segment.ack);
    else if (tells_nothing_new && snd_max != snd_una)
        process_duplicate_ack();

    const bool is_latest = before(snd_wl1, segment.seq) || (snd_wl1 == segment.seq && !after(snd_wl2, segment.ack));
    if (is_latest)
        update_send_window(segment);
}

void Tcb::process_new_ack(uint64_t now, uint32_t ack) {
    const uint32_t acked = ack - snd_una;
    send_buffer.drop(acked); // one more than it holds when the FIN is among them
    snd_una = ack;
    snd_nxt = std::max(snd_nxt, ack, SequenceOrder{});
    if (rtt_sample && !after(rtt_sample->end_seq, ack))
        finish_rtt_sample(now);
    if (mss_probe && !before(ack, mss_probe->seq + mss_probe->size)) {
        mss = mss_probe->size; // it crossed
        mss_probe.reset();
    }

    if (!in_recovery) {
        grow_window(acked);
    } else if (before(ack, recover)) {
        retransmit_first(); // the next hole
        cwnd = base::saturating_add(base::saturating_sub(cwnd, acked), mss);
    } else {
        in_recovery = false;
        cwnd = std::min(ssthresh, std::max(flight(), mss) + mss);
    }

    dup_acks = 0;
    retries = 0;
    rto_deadline = snd_max == snd_una ? std::nullopt : std::optional(now + rto);
}

void Tcb::grow_window(uint32_t acked) {
    if (cwnd < ssthresh) {
        cwnd = base::saturating_add(cwnd, std::min(acked, 2 * mss));
        return;
    }
    bytes_acked = base::saturating_add(bytes_acked, acked);
    if (bytes_acked >= cwnd && cwnd != 0) {
        bytes_acked -= cwnd;
        cwnd = base::saturating_add(cwnd, mss);
    }
}

void Tcb::process_duplicate_ack() {
    ++dup_acks;
    if (dup_acks == DUPLICATES_FOR_LOSS && !in_recovery) {
        halve_threshold();
        in_recovery = true;
        recover = snd_max;
        retransmit_first();
        cwnd = ssthresh + DUPLICATES_FOR_LOSS * mss;
    } else if (dup_acks > DUPLICATES_FOR_LOSS && in_recovery) {
        cwnd = base::saturating_add(cwnd, mss); // another segment has left the network
    }
}

void Tcb::path_too_big(uint64_t now, uint32_t seq, uint16_t mtu) {
    // Only a segment that is still unacknowledged can be quoted by a true router (RFC 5927): someone off the path
    // must guess a sequence number in the window to make a connection send smaller segments.
    if (is_opening() || state == State::Closed || before(seq, snd_una) || !before(seq, snd_max))
        return;

    const uint32_t fitting = mtu - (wire::IPV4_HEADER_SIZE + wire::TCP_HEADER_SIZE);
    const bool probe_lost = mss_probe && mss_probe->seq == seq;
    if (probe_lost)
        mss_probe.reset();
    mss_ceiling = std::min(mss_ceiling, fitting + 1);
    if (fitting >= mss && !probe_lost)
        return;

    // What went at the old size is lost, not because of congestion, and goes again at once (RFC 1191).
    mss = std::min(mss, fitting);
    snd_nxt = snd_una;
    rtt_sample.reset();
    ++retransmissions;
    transmit(now);
}

void Tcb::update_send_window(const TcpSegment& segment) {
    snd_wnd = uint32_t{segment.window} << snd_wscale;
    max_snd_wnd = std::max(max_snd_wnd, snd_wnd);
    snd_wl1 = segment.seq;
    snd_wl2 = segment.ack;
    if (snd_wnd != 0)
        persist_deadline.reset();
}

void Tcb::follow_acknowledged_fin(uint64_t now) {
    if (!fin_acknowledged())
        return;

    // A peer whose FIN came before the acknowledgment of ours waits in TIME-WAIT from here on.
    switch (state) {
    case State::FinWait1: return linger(now, State::FinWait2);
    case State::Closing: peer_lingers_from = now; return linger(now, State::TimeWait);
    case State::LastAck: peer_lingers_from = now; return end(std::nullopt);
    default: return;
    }
}

// A FIN that overtook data is ignored; the peer will send it again.
void Tcb::process_fin(uint64_t now, uint32_t seq) {
    using enum State;

    const bool is_first = seq == rcv_nxt && !fin_received;
    if (!is_first && state != TimeWait)
        return;

    ack_pending = true;
    ack_deadline.reset();
    if (is_first) {
        fin_received = true;
        ++rcv_nxt;
    }

    if (state == Established)
        state = CloseWait;
    else if (state == FinWait1)
        state = Closing;
    else if (state == FinWait2 || state == TimeWait)
        linger(now, TimeWait);
}

// In-order data that leaves nothing missing is acknowledged once the stack has handled the batch of segments that
// brought it, never more than one polling period later (RFC 1122 4.2.3.2 allows half a second), or as soon as 64 KiB,
// or half the window offered, wait for it, whichever is less. So a burst is acknowledged as a receiver that joins
// segments into larger ones acknowledges it, and the emulator's TCP, which handles the acknowledgments between the
// bursts it sends, sends more. Once the wire has lost a segment, every second full segment (RFC 5681, section 4.2),
// full as the peer's longest so far, is acknowledged again: there the acknowledgments are the clock that a sender
// with a small window goes by. So it is for a connection's first 256 segments, while the peer's window still opens
// by the acknowledgments it gets. A longer delay was tried, 40 ms, and it cut receiving from the emulator's TCP to a
// third, for a sender that may have only so much unacknowledged stops for it at the end of each burst. Every other
// segment is acknowledged at once, so that the peer hears of a hole, a duplicate or a filled gap without delay.
void Tcb::accept_data(uint64_t now, uint32_t seq, base::Bytes data) {
    ack_pending = true;
    const std::optional<uint64_t> waiting = std::exchange(ack_deadline, std::nullopt);
    if (after(seq, rcv_nxt))
        return hold_out_of_order(seq, data);

    rcv_mss = std::clamp<uint32_t>(data.size(), rcv_mss, OUR_MSS);
    const bool whole_and_in_order = seq == rcv_nxt && out_of_order.empty();
    deliver(seq, data);
    const bool stretch = !seen_loss && segments_received > QUICK_SEGMENTS;
    const uint32_t enough = stretch ? std::max(std::min(STRETCHED_ACK, last_window / 2), 2 * rcv_mss) : 2 * rcv_mss;
    if (whole_and_in_order && rcv_nxt - seq == data.size() && rcv_nxt - last_ack < enough)
        ack_deadline = waiting.value_or(now);
    while (!out_of_order.empty() && !after(out_of_order.first_seq(), rcv_nxt)) {
        const uint32_t start = out_of_order.first_seq();
        const base::Buffer<> held = out_of_order.take_first();
        deliver(start, held.span());
    }
}

// Appends what is new in data that starts at or before `rcv_nxt`. Without memory it is as good as lost on the way;
// what waits out of order goes first, since the peer must send it again anyway.
void Tcb::deliver(uint32_t seq, base::Bytes data) {
    data = data.subspan(std::min<size_t>(rcv_nxt - seq, data.size()));
    data = data.first(std::min<size_t>(data.size(), receive_window()));
    if (!receive_buffer.push(data)) {
        out_of_order.clear();
        if (!receive_buffer.push(data))
            return;
    }
    rcv_nxt += data.size();
}

void Tcb::hold_out_of_order(uint32_t seq, base::Bytes data) {
    data = data.first(std::min<size_t>(data.size(), base::saturating_sub(receive_window(), seq - rcv_nxt)));
    seen_loss = true;
    const bool has_room = out_of_order.bytes() + data.size() <= RECEIVE_BUFFER_SIZE &&
                          out_of_order.pieces() < MAX_OUT_OF_ORDER_SEGMENTS;
    if (!data.empty() && has_room && !out_of_order.contains(seq))
        out_of_order.hold(seq, data);
}

void OutOfOrder::hold(uint32_t seq, base::Bytes data) {
    if (!account_.take(data.size() + PIECE_COST, Use::OutOfOrder))
        return;
    if (auto copy = base::Buffer<>::copy_of(data)) {
        pieces_.emplace(seq, std::move(*copy));
        bytes_ += data.size();
    } else {
        account_.give_back(data.size() + PIECE_COST, Use::OutOfOrder);
    }
}

base::Buffer<> OutOfOrder::take_first() {
    base::Buffer<> piece = std::move(pieces_.extract(pieces_.begin()).mapped());
    bytes_ -= piece.size();
    account_.give_back(piece.size() + PIECE_COST, Use::OutOfOrder);
    return piece;
}

void OutOfOrder::clear() {
    account_.give_back(bytes_ + pieces_.size() * PIECE_COST, Use::OutOfOrder);
    pieces_.clear();
    bytes_ = 0;
}

} // namespace net::tcp

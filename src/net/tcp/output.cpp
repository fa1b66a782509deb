// The sending half of a connection, and its owner's operations.
#include "net/tcp/tcb.h"

namespace net::tcp {

using wire::ACK, wire::FIN, wire::PSH, wire::RST, wire::SYN;

void Outbox::send_reset_for(wire::Ipv4 destination, const wire::TcpSegment& stray) {
    if (stray.has(RST))
        return;

    wire::TcpHeader reset{.source_port = stray.destination_port, .destination_port = stray.source_port, .flags = RST};
    if (stray.has(ACK)) {
        reset.seq = stray.ack;
    } else {
        reset.flags |= ACK;
        reset.ack = stray.seq + stray.length();
    }
    segments.push_back({destination, reset});
    ++resets_sent;
}

Tcb::Tcb(Outbox& outbox, BufferPool& pool, wire::Ipv4 remote, uint16_t remote_port, uint16_t local_port, uint32_t iss)
    : remote(remote), remote_port(remote_port), local_port(local_port), account(pool, remote), iss(iss),
      outbox_(outbox) {}

void Tcb::open_actively(uint64_t now) {
    state = State::SynSent;
    rto_deadline = now + rto;
    rtt_sample = {snd_nxt, now};
    emit_syn();
}

void Tcb::open_passively(uint64_t now, const wire::TcpSegment& syn) {
    state = State::SynReceived;
    rto_deadline = now + rto;
    adopt_syn(syn);
    emit_syn();
}

void Tcb::open_from_cookie(const wire::TcpSegment& syn) {
    state = State::SynReceived;
    adopt_syn(syn);
}

Result<size_t> Tcb::send(uint64_t now, base::Bytes data) {
    if (error)
        return std::unexpected(*error);
    if (is_opening())
        return std::unexpected(Error::WouldBlock);
    if ((state != State::Established && state != State::CloseWait) || close_requested)
        return std::unexpected(Error::NotConnected);

    const size_t taken = std::min({data.size(), SEND_BUFFER_SIZE - send_buffer.size(), send_buffer.room()});
    if (!can_send() || !send_buffer.push(data.first(taken)))
        return std::unexpected(Error::WouldBlock);

    transmit(now);
    return taken;
}

Result<Received> Tcb::receive(uint64_t now, size_t max) {
    if (receive_buffer.empty()) {
        if (error)
            return std::unexpected(*error);
        if (fin_received)
            return End{};
        return std::unexpected(state == State::Closed ? Error::NotConnected : Error::WouldBlock);
    }

    Data data = receive_buffer.peek(0, std::min(max, receive_buffer.size()));
    receive_buffer.drop(data.size());

    // Announcing every freed byte would make the peer send tiny segments.
    const uint32_t window = advertised_window();
    const bool grew_much = base::saturating_sub(window, last_window) >= 2 * mss;
    const bool reopened = last_window < mss && mss <= window;
    if (grew_much || reopened)
        acknowledge(now);
    return data;
}

void Tcb::abort() {
    if (state >= State::SynReceived && state <= State::CloseWait) {
        emit(snd_max, RST | ACK);
        ++outbox_.resets_sent;
    }
}

bool Tcb::readable() const {
    return !receive_buffer.empty() || fin_received || error || state == State::Closed;
}

bool Tcb::can_send() const {
    return error || (!is_opening() && send_buffer.size() < SEND_BUFFER_SIZE && send_buffer.room() > 0);
}

// At most CLEAN_WINDOW, until the wire shows that it loses segments; from then on no more than LOSSY_WINDOW, though
// without taking back what was offered. A sender that knows no selective acknowledgments learns of one lost segment
// per round trip, and after a time-out sends everything again from the first hole; the more it may have in flight,
// the more holes one loss episode has, and each one that is lost again costs it another time-out, twice as long as
// the one before. On a clean wire the round trip through the peer's stack is what limits the transfer, and a small
// window would leave the link idle for most of it. Whatever the wire, no more is offered than the pool would let the
// receive buffer hold, so that a connection past its share is offered nothing more until its owner reads.
uint32_t Tcb::receive_window() const {
    const size_t room = std::min(RECEIVE_BUFFER_SIZE - receive_buffer.size(), receive_buffer.room());
    const uint32_t right_edge = last_ack + last_window;
    const size_t offered = after(right_edge, rcv_nxt) ? right_edge - rcv_nxt : 0;
    const size_t limit = seen_loss ? std::max(LOSSY_WINDOW, offered) : CLEAN_WINDOW;
    return std::min({size_t{UINT16_MAX} << rcv_wscale, room, limit});
}

// While a segment is missing, each acknowledgment repeats the window of the last one, even when the owner has read
// since: the peer counts only acknowledgments with the same window as duplicates (RFC 5681), and three of them make it
// resend the missing segment at once instead of after its timer. The window so offered is never more than there is.
// A window too small for a segment is not held, so that its opening is announced.
uint32_t Tcb::advertised_window() const {
    const uint32_t window = receive_window();
    const bool hole = !out_of_order.empty() && last_ack == rcv_nxt && last_window >= mss;
    return hole ? std::min(window, last_window) : window;
}

void Tcb::emit(uint32_t seq, uint8_t flags, Data payload) {
    wire::TcpHeader header{.source_port = local_port, .destination_port = remote_port, .seq = seq, .flags = flags};

    const uint8_t shift = header.has(SYN) ? 0 : rcv_wscale;
    if (!header.has(RST))
        header.window = std::min<uint32_t>(advertised_window() >> shift, UINT16_MAX);

    if (header.has(SYN)) {
        header.mss = OUR_MSS;
        if (!header.has(ACK) || rcv_wscale != 0)
            header.wscale = OUR_WSCALE;
    }

    if (header.has(ACK)) {
        header.ack = rcv_nxt;
        ack_pending = false;
        ack_deadline.reset();
        last_window = header.window << shift;
        last_ack = rcv_nxt;
    }

    ++segments_sent;
    outbox_.segments.push_back({remote, header, std::move(payload)});
}

void Tcb::emit_syn() {
    emit(iss, state == State::SynSent ? SYN : SYN | ACK);
}

void Tcb::acknowledge(uint64_t now) {
    ack_pending = true;
    ack_deadline.reset();
    transmit(now);
}

void Tcb::transmit(uint64_t now) {
    using enum State;

    if (state == Established || state == FinWait1 || state == CloseWait || state == Closing || state == LastAck) {
        transmit_data(now);
        transmit_fin(now);
    }

    // At `snd_max`, because the peer discards a segment from before what it has already received.
    if (ack_pending && !ack_deadline && state != Closed)
        emit(snd_max, ACK);
}

void Tcb::transmit_data(uint64_t now) {
    while (flight() < send_buffer.size()) {
        const uint32_t usable = base::saturating_sub(std::min(snd_wnd, congestion_window()), flight());
        if (usable == 0) {
            // Nothing is in flight that a time-out could resend: from here on the probes ask for the window.
            if (snd_wnd == 0 && flight() == 0 && !persist_deadline) {
                probe_interval = rto;
                persist_deadline = now + probe_interval;
                rto_deadline.reset();
            }
            return;
        }

        // A segment that the window cuts short waits for the next acknowledgment to make room.
        const uint32_t unsent = send_buffer.size() - flight();
        uint32_t length = std::min({mss, unsent, usable});
        if (const uint32_t probe = probe_size(); probe != 0 && probe <= std::min(unsent, usable)) {
            mss_probe = {snd_nxt, probe};
            length = probe;
        } else if (flight() > 0 && length < mss && length < unsent) {
            return;
        }

        emit(snd_nxt, length == unsent ? ACK | PSH : ACK, send_buffer.peek(flight(), length));
        if (!before(snd_nxt, snd_max) && !rtt_sample)
            rtt_sample = {snd_nxt + length, now};
        count_as_sent(now, length);
        persist_deadline.reset();
    }
}

// Each of the first two duplicate acknowledgments lets one new segment go (limited transmit, RFC 3042): with the few
// segments in flight that a wire which loses many allows, a loss would otherwise never bring the three duplicates
// that resend it at once, and would wait for its time-out instead.
uint32_t Tcb::congestion_window() const {
    const uint32_t limited = in_recovery ? 0 : std::min(dup_acks, DUPLICATES_FOR_LOSS - 1);
    return base::saturating_add(std::max(cwnd, mss), limited * mss);
}

// Half-way between what crosses and what does not, while new data flows without loss; a probe is sent only with
// data that would go anyway, so that its loss costs a retransmission and nothing more.
uint32_t Tcb::probe_size() const {
    constexpr uint32_t RESOLUTION = 16;

    if (state != State::Established || mss_probe || in_recovery || retries != 0 || snd_nxt != snd_max ||
        mss_ceiling - mss <= RESOLUTION)
        return 0;
    return mss + (mss_ceiling - mss) / 2;
}

// A probe is known to be lost only when it is the first segment missing; a loss before it says nothing about it.
void Tcb::forget_lost_probe() {
    if (mss_probe && mss_probe->seq == snd_una)
        mss_ceiling = mss_probe->size;
    mss_probe.reset();
}

void Tcb::transmit_fin(uint64_t now) {
    if (!close_requested || flight() != send_buffer.size() || fin_acknowledged())
        return;

    emit(snd_nxt, FIN | ACK);
    fin_seq = snd_nxt;
    count_as_sent(now, 1);
    if (state == State::Established)
        state = State::FinWait1;
    if (state == State::CloseWait)
        state = State::LastAck;
}

void Tcb::count_as_sent(uint64_t now, uint32_t length) {
    snd_nxt += length;
    snd_max = std::max(snd_max, snd_nxt, SequenceOrder{});
    if (!rto_deadline)
        rto_deadline = now + rto;
}

void Tcb::retransmit_first() {
    forget_lost_probe();
    ++retransmissions;
    rtt_sample.reset(); // nobody could tell which copy an acknowledgment answers

    // Nothing beyond `snd_max`, or the acknowledgment of it would be refused as that of bytes never sent.
    const size_t length = std::min<size_t>({send_buffer.size(), mss, snd_max - snd_una});
    if (is_opening())
        emit_syn();
    else if (length > 0)
        emit(snd_una, PSH | ACK, send_buffer.peek(0, length));
    else if (fin_seq)
        emit(snd_una, FIN | ACK);
}

} // namespace net::tcp

#include "net/sockets.h"

#include "base/math.h"
#include "net/net.h"
#include "net/netd.h"

namespace net {
namespace {

using tcp::Error, tcp::Id, tcp::Result, tcp::Tcp;

constexpr std::unexpected NO_STACK{Error::UnknownSocket};

// Runs an operation of the engine as soon as `is_ready` says that it will not block, and under the same lock, so that
// a process that shares the socket cannot get in between.
template <class Operation>
auto when_ready(bool (Tcp::*is_ready)(Id) const, Id id, uint64_t timeout_ms, Operation operation) {
    std::invoke_result_t<Operation, Stack&> result = std::unexpected(Error::WouldBlock);
    if (!PRESENT)
        return result = NO_STACK;

    const auto attempt = [&](Stack& stack) {
        if ((stack.tcp.*is_ready)(id))
            result = operation(stack);
        return !tcp::would_block(result);
    };
    wait_for(attempt, timeout_ms, id);
    return result;
}

Result<Id> outcome_of_handshake(const Tcp& engine, Id id) {
    const tcp::Tcb* tcb = engine.connection(id);
    if (!tcb)
        return std::unexpected(Error::NotConnected);
    if (tcb->error)
        return std::unexpected(*tcb->error);
    if (tcb->state == tcp::State::SynSent)
        return std::unexpected(Error::TimedOut);
    return id;
}

} // namespace

Result<Id> tcp_connect(wire::Ipv4 address, uint16_t port, uint64_t timeout_ms) {
    const auto start = [&](Stack& stack) -> Result<Id> {
        if (!stack.config())
            return std::unexpected(Error::NotConnected);
        return stack.tcp.connect(stack.now(), address, port, random_u32());
    };
    const Id id = TRY(with_stack(start, NO_STACK));

    wait_for([&](Stack& stack) { return stack.tcp.state(id) != tcp::State::SynSent; }, timeout_ms, id);

    const auto outcome = with_stack([&](Stack& stack) { return outcome_of_handshake(stack.tcp, id); }, NO_STACK);
    if (!outcome)
        tcp_abort(id);
    return outcome;
}

Result<Id> tcp_listen(uint16_t port) {
    return with_stack([&](Stack& stack) { return stack.tcp.listen(port); }, NO_STACK);
}

// An id that is no listener waits out the time like an empty queue, and only then gets its answer.
Result<Id> tcp_accept(Id listener, uint64_t timeout_ms) {
    const auto accept = [&](Stack& stack) { return stack.tcp.accept(listener); };
    const Result<Id> accepted = when_ready(&Tcp::can_accept, listener, timeout_ms, accept);
    return tcp::would_block(accepted) ? with_stack(accept, NO_STACK) : accepted;
}

// A long read is taken in pieces, each under a lock of its own, into memory taken without the lock. While a program
// took 64 KiB under one hold of it, the stack sent nothing for about 3 ms each time, and a sender that may have only
// 64 KiB unacknowledged waited with it: receiving from the emulator's TCP went from 16-19 MiB/s to 42-47.
Result<std::vector<uint8_t>> tcp_receive(Id id, size_t max, uint64_t timeout_ms) {
    constexpr size_t PIECE = 16 * base::KIB;

    std::vector<uint8_t> bytes;
    bytes.reserve(max);
    const auto receive = [&](Stack& stack) { return stack.tcp.receive(stack.now(), id, std::min(max, PIECE)); };
    const tcp::Received first = TRY(when_ready(&Tcp::readable, id, timeout_ms, receive));
    const tcp::Data* data = std::get_if<tcp::Data>(&first);
    if (!data)
        return bytes; // the end of the stream
    bytes.append_range(*data);

    while (bytes.size() < max) {
        const auto more = [&](Stack& stack) {
            return stack.tcp.receive(stack.now(), id, std::min(max - bytes.size(), PIECE));
        };
        const auto piece = with_stack(more, NO_STACK);
        const tcp::Data* next = piece ? std::get_if<tcp::Data>(&*piece) : nullptr;
        if (!next)
            break; // an end or an error comes with the next call
        bytes.append_range(*next);
    }
    return bytes;
}

Result<size_t> tcp_send(Id id, base::Bytes data) {
    size_t queued = 0;
    const auto send_rest = [&](Stack& stack) { return stack.tcp.send(stack.now(), id, data.subspan(queued)); };

    while (queued < data.size()) {
        const auto taken = when_ready(&Tcp::can_send, id, NO_TIMEOUT, send_rest);
        if (!taken)
            return queued > 0 ? queued : taken;
        queued += *taken;
    }
    return queued;
}

void tcp_close(Id id) {
    with_stack([&](Stack& stack) { stack.tcp.close(stack.now(), id); });
}

void tcp_abort(Id id) {
    with_stack([&](Stack& stack) { stack.tcp.abort(id); });
}

std::optional<std::vector<tcp::SocketInfo>> tcp_sockets() {
    return with_stack([](Stack& stack) { return std::optional(stack.tcp.sockets()); }, std::nullopt);
}

} // namespace net

// `socket_checks COMMAND ...`: the guest's end of the network tests and of the TCP benchmark.
#include "base/math.h"
#include "base/number.h"
#include "tests/guests/check.h"

namespace {

using namespace kovra;
using guest::fails_with;
using sys::Call;

using Socket = uint64_t;

constexpr size_t CHUNK_SIZE = abi::MAX_TRANSFER_BYTES;
constexpr uint16_t CLOSED_PORT = 1;

uint64_t now_ns() {
    return sys::call(Call::NowNs).value();
}

uint64_t number(std::string_view text) {
    return base::parse<uint64_t>(text).value();
}

abi::NetInfo wait_for_address() {
    abi::NetInfo info;
    while (!sys::call(Call::NetInfo, &info))
        sys::sleep_ms(20);
    return info;
}

Result<uint64_t> resolve(std::string_view name) {
    return sys::call(Call::Resolve, name.data(), name.size());
}

// The arguments begin with a host and a port.
Socket connect(Arguments arguments) {
    wait_for_address();
    return sys::call(Call::Connect, resolve(arguments[0]).value(), number(arguments[1]), 120'000).value();
}

Result<uint64_t> receive(Socket socket, base::MutableBytes buffer, uint64_t timeout_ms = 0) {
    return sys::call(Call::Recv, socket, buffer.data(), buffer.size(), timeout_ms);
}

Result<uint64_t> send(Socket socket, base::Bytes bytes) {
    return sys::call(Call::Write, socket, bytes.data(), bytes.size());
}

// Reads to the end of the stream, and then sends it all back.
void mirror_stream(Socket socket) {
    std::vector<uint8_t> stream;
    std::vector<uint8_t> chunk(CHUNK_SIZE);
    while (const uint64_t count = sys::call(Call::Read, socket, chunk.data(), chunk.size()).value())
        stream.append_range(std::span{chunk}.first(count));

    CHECK(send(socket, stream) == stream.size());
    CHECK(sys::call(Call::Close, socket));
}

// mirror HOST PORT [after-enter]: with the last word, the peer's data piles up until a line is typed.
void mirror(Arguments arguments) {
    const Socket socket = connect(arguments);
    if (char enter; arguments.size() > 2)
        CHECK(sys::call(Call::Read, 0, &enter, 1));
    mirror_stream(socket);
}

// serve PORT: mirrors one connection.
void serve(Arguments arguments) {
    const Socket listener = sys::call(Call::Listen, number(arguments[0])).value();
    io::print("listening\n");
    mirror_stream(sys::call(Call::Accept, listener, 0).value());
}

// hold FIRST COUNT SECONDS: listens on COUNT ports from FIRST and accepts nothing, so that what peers send to the
// connections in the backlogs stays with the kernel, until the time is up.
void hold(Arguments arguments) {
    std::vector<Socket> listeners;
    for (uint64_t port = number(arguments[0]); listeners.size() < number(arguments[1]); ++port)
        listeners.push_back(sys::call(Call::Listen, port).value());
    io::print("listening\n");
    sys::sleep_ms(number(arguments[2]) * 1000);
}

// churn HOST PORT COUNT: that many short connections, one after another, each read to its end and closed.
void churn(Arguments arguments) {
    wait_for_address();
    const uint32_t host = resolve(arguments[0]).value();
    std::vector<uint8_t> chunk(CHUNK_SIZE);
    const uint64_t start = now_ns();
    for (uint64_t count = number(arguments[2]); count > 0; --count) {
        const Socket socket = sys::call(Call::Connect, host, number(arguments[1]), 120'000).value();
        while (receive(socket, chunk).value() > 0) {
        }
        CHECK(sys::call(Call::Close, socket));
    }
    io::print("churned in {} ns\n", now_ns() - start);
}

void check_names() {
    CHECK(resolve("10.0.2.15") == 0x0A00'020Fu);
    CHECK(fails_with(resolve(""), Errno::Invalid));
    CHECK(fails_with(resolve(std::string(256, 'a')), Errno::Invalid));
    CHECK(fails_with(resolve("\xFF"), Errno::Invalid));
    CHECK(fails_with(resolve("bad..name"), Errno::NotFound));
    CHECK(fails_with(sys::call(Call::NetInfo, 0), Errno::BadAddress));
}

void check_listeners() {
    constexpr uint16_t PORT = 2000;

    const Socket listener = sys::call(Call::Listen, PORT).value();
    CHECK(fails_with(sys::call(Call::Listen, PORT), Errno::AddressInUse));
    CHECK(fails_with(sys::call(Call::Listen, 0), Errno::AddressInUse));
    CHECK(fails_with(sys::call(Call::Accept, listener, 10), Errno::WouldBlock));
    CHECK(fails_with(sys::call(Call::Accept, 1, 10), Errno::BadDescriptor));

    // A child's copy keeps nothing from the parent when it goes, and the last one frees the port.
    guest::status_of_child([] {});
    CHECK(fails_with(sys::call(Call::Listen, PORT), Errno::AddressInUse));
    CHECK(sys::call(Call::Close, listener) && sys::call(Call::Listen, PORT));
}

template <class Blocking>
bool can_be_killed(Blocking blocking) {
    const process::Id child = guest::start_child(blocking);
    sys::sleep_ms(500);
    sys::call_unchecked(Call::Kill, child, abi::SIGNAL_KILL);
    return process::wait(child) == -abi::SIGNAL_KILL;
}

// errors HOST PORT: the peer says "hi", and then neither reads nor writes.
void errors(Arguments arguments) {
    const abi::NetInfo info = wait_for_address();
    check_names();
    check_listeners();

    const uint32_t nobody = (info.address & info.netmask) + 250;
    CHECK(fails_with(sys::call(Call::Connect, info.gateway, CLOSED_PORT, 0), Errno::ConnectionRefused));
    CHECK(fails_with(sys::call(Call::Connect, nobody, 80, 100), Errno::TimedOut));

    const Socket socket = connect(arguments);
    const uint64_t asked = now_ns();
    CHECK(fails_with(sys::call(Call::Accept, socket, 300), Errno::BadDescriptor));
    // The kernel waits by its tick and this program measures by the time-stamp counter, which a busy host can set
    // apart by a little: the point is that it waited, not that it answered at once.
    CHECK(now_ns() - asked >= 200'000'000);
    CHECK(fails_with(sys::call(Call::Accept, socket, 0), Errno::BadDescriptor));

    std::array<uint8_t, 1> letter;
    CHECK(receive(socket, letter) == 1u && letter[0] == 'h');
    CHECK(receive(socket, {}) == 0u);
    CHECK(fails_with(sys::call(Call::Recv, socket, 0, 1, 0), Errno::BadAddress));
    CHECK(receive(socket, letter) == 1u && letter[0] == 'i');
    CHECK(fails_with(receive(socket, letter, 10), Errno::WouldBlock));

    // With no number left for it, a connection is not even tried: the peer sees nothing.
    std::vector<Socket> filling;
    for (uint16_t port = 3000; filling.size() < abi::MAX_DESCRIPTORS; ++port) {
        const auto listener = sys::call(Call::Listen, port);
        if (!listener) {
            CHECK(fails_with(listener, Errno::TooManyDescriptors));
            break;
        }
        filling.push_back(*listener);
    }
    CHECK(fails_with(sys::call(Call::Connect, resolve(arguments[0]).value(), number(arguments[1]), 0),
                     Errno::TooManyDescriptors));
    CHECK(fails_with(sys::call(Call::Accept, filling.at(0), 10), Errno::TooManyDescriptors));
    for (const Socket listener : filling)
        CHECK(sys::call(Call::Close, listener));

    CHECK(can_be_killed([&] { (void)receive(socket, letter); }));
    CHECK(can_be_killed([&] { (void)sys::call(Call::Connect, nobody, 80, 120'000); }));
    CHECK(can_be_killed([&] {
        for (const std::vector<uint8_t> chunk(CHUNK_SIZE); send(socket, chunk);) {
        }
    }));
}

// speed HOST PORT MIB [WRITE]: receives that much, sends as much in writes of WRITE bytes, and waits for the peer
// to close.
void speed(Arguments arguments) {
    const Socket socket = connect(arguments);
    const uint64_t total = number(arguments[2]) * base::MIB;
    std::vector<uint8_t> chunk(CHUNK_SIZE);
    const size_t write_size = arguments.size() > 3 ? std::min<size_t>(number(arguments[3]), CHUNK_SIZE) : CHUNK_SIZE;

    const uint64_t start = now_ns();
    for (uint64_t received = 0; received < total;)
        received += receive(socket, chunk).value();

    const uint64_t turn = now_ns();
    for (uint64_t sent = 0; sent < total;)
        sent += send(socket, std::span{chunk}.first(write_size)).value();
    CHECK(receive(socket, chunk) == 0u);

    io::print("received in {} ns, sent in {} ns\n", turn - start, now_ns() - turn);
}

// crowd HOST PORT MIB accepts|idle COUNT IDLE_PORT: receives that much while COUNT children wait in accept on listeners
// of their own, or hold COUNT connections to IDLE_PORT that carry nothing. The peer sends one byte once it has taken
// the idle connections, and then the data.
void crowd(Arguments arguments) {
    constexpr uint64_t CONNECTIONS_A_CHILD = abi::MAX_DESCRIPTORS - 8;
    constexpr uint16_t FIRST_LISTENER = 7000;

    const uint64_t count = number(arguments[4]);
    const bool idle = arguments[3] == "idle";
    const uint64_t children = idle ? base::div_ceil(count, CONNECTIONS_A_CHILD) : count;
    std::vector<process::Id> crowd;
    for (uint64_t child = 0; child < children; ++child) {
        crowd.push_back(guest::start_child([&] {
            std::vector<Socket> held;
            if (!idle) {
                const Socket listener = sys::call(Call::Listen, FIRST_LISTENER + child).value();
                (void)sys::call(Call::Accept, listener, 0);
            }
            const uint64_t mine = std::min(CONNECTIONS_A_CHILD, count - child * CONNECTIONS_A_CHILD);
            for (uint64_t connection = 0; connection < mine; ++connection) {
                const uint32_t host = resolve(arguments[0]).value();
                held.push_back(sys::call(Call::Connect, host, number(arguments[5]), 120'000).value());
            }
            for (;;)
                sys::sleep_ms(1000);
        }));
    }
    if (!idle)
        sys::sleep_ms(1000); // until every child waits

    const Socket socket = connect(arguments);
    const uint64_t total = number(arguments[2]) * base::MIB;
    std::vector<uint8_t> chunk(CHUNK_SIZE);
    CHECK(receive(socket, std::span{chunk}.first(1)) == 1u);

    const uint64_t start = now_ns();
    for (uint64_t received = 0; received < total;)
        received += receive(socket, chunk).value();
    io::print("received in {} ns\n", now_ns() - start);

    for (const process::Id child : crowd) {
        sys::call_unchecked(Call::Kill, child, abi::SIGNAL_KILL);
        process::wait(child);
    }
}

constexpr guest::Command COMMANDS[] = {{"mirror", mirror}, {"serve", serve}, {"errors", errors}, {"speed", speed},
                                       {"crowd", crowd},   {"hold", hold},   {"churn", churn}};

} // namespace

int kovra::main(Arguments arguments) {
    const int failures = guest::run_command(COMMANDS, arguments);
    io::print("socket_checks: {}\n", failures == 0 ? "passed" : "FAILED");
    return failures;
}

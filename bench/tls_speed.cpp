// tls_speed [portable]: prints the bytes a second that AES-128-GCM seals, in records of 16 KiB, with the processor's
// AES instructions or without them. tls_speed PORT ROOT.der: prints the nanoseconds of one full handshake with
// localhost. tls_speed PORT ROOT.der SECONDS: prints the new connections a second, each connected, secured and
// closed, that it made one after another for that long.
#include "base/format.h"
#include "base/number.h"
#include "base/panic.h"
#include "tests/support/files.h"
#include "tests/support/trust.h"
#include "user/src/tls/stream.h"

namespace {

using namespace kovra;

constexpr size_t RECORD_SIZE = 16384;

uint64_t nanoseconds_of(auto work) {
    const uint64_t start = sys::now_ns();
    work();
    return sys::now_ns() - start;
}

// Records are sealed for a second, as long as the peer's own measurement runs, so that a moment's load decides little.
uint64_t cipher_speed(tls::aes::Engine engine) {
    constexpr uint64_t DURATION_NS = 1'000'000'000;

    tls::CipherState cipher{{}, {}, engine};
    const std::vector<uint8_t> plaintext(RECORD_SIZE);
    const uint64_t start = sys::now_ns();
    uint64_t records = 0;
    while (sys::now_ns() - start < DURATION_NS) {
        cipher.seal(tls::ContentType::ApplicationData, plaintext);
        ++records;
    }
    return records * RECORD_SIZE * 1'000'000'000 / (sys::now_ns() - start);
}

uint64_t handshake_time(uint16_t port) {
    auto tcp = net::TcpStream::connect(net::resolve("localhost").value(), port).value();
    return nanoseconds_of([&] {
        base::ensure(tls::TlsStream::connect(std::move(tcp), "localhost", sys::unix_time()).has_value(),
                     "no handshake");
    });
}

uint64_t connections_a_second(uint16_t port, uint64_t seconds) {
    const auto address = net::resolve("localhost").value();
    const uint64_t start = sys::now_ns();
    uint64_t connections = 0;
    while (sys::now_ns() - start < seconds * 1'000'000'000) {
        auto tcp = net::TcpStream::connect(address, port).value();
        base::ensure(tls::TlsStream::connect(std::move(tcp), "localhost", sys::unix_time()).has_value(),
                     "no handshake");
        ++connections;
    }
    return connections * 1'000'000'000 / (sys::now_ns() - start);
}

} // namespace

int main(int count, char** values) {
    const auto root = count >= 3 ? support::read_file(values[2]) : std::vector<uint8_t>{};
    support::trust_also(root);
    const auto engine = count == 2 ? tls::aes::Engine::Portable : tls::aes::best_engine();
    const auto port = [&] { return base::parse<uint16_t>(values[1]).value(); };
    const uint64_t figure = count == 4   ? connections_a_second(port(), base::parse<uint64_t>(values[3]).value())
                            : count == 3 ? handshake_time(port())
                                         : cipher_speed(engine);
    support::write_stdout(base::format("{}\n", figure));
}

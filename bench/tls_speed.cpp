// tls_speed [portable]: prints the bytes a second that AES-128-GCM seals, in records of 16 KiB, with the processor's
// AES instructions or without them. tls_speed PORT ROOT.der: prints the nanoseconds of one full handshake with
// localhost.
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

uint64_t cipher_speed(tls::aes::Engine engine) {
    const uint64_t RECORDS = engine == tls::aes::Engine::Portable ? 256 : 4096;

    tls::CipherState cipher{{}, {}, engine};
    const std::vector<uint8_t> plaintext(RECORD_SIZE);
    const uint64_t time = nanoseconds_of([&] {
        for (uint64_t count = 0; count < RECORDS; ++count)
            cipher.seal(tls::ContentType::ApplicationData, plaintext);
    });
    return RECORDS * RECORD_SIZE * 1'000'000'000 / time;
}

uint64_t handshake_time(uint16_t port) {
    auto tcp = net::TcpStream::connect(net::resolve("localhost").value(), port).value();
    return nanoseconds_of([&] {
        base::ensure(tls::TlsStream::connect(std::move(tcp), "localhost", sys::unix_time()).has_value(),
                     "no handshake");
    });
}

} // namespace

int main(int count, char** values) {
    const auto root = count == 3 ? support::read_file(values[2]) : std::vector<uint8_t>{};
    support::trust_also(root);
    const auto engine = count == 2 ? tls::aes::Engine::Portable : tls::aes::best_engine();
    support::write_stdout(base::format("{}\n", count == 3 ? handshake_time(base::parse<uint16_t>(values[1]).value())
                                                          : cipher_speed(engine)));
}

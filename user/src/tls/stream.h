// A TLS 1.2 client connection (RFC 5246): ECDHE on P-256, AES-128-GCM, and a server that is known by its certificate.
// It never resumes or renegotiates. A fault of the server's ends the connection with a fatal alert that names it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/buffer.h"
#include "user/src/net/tcp.h"
#include "user/src/tls/aes.h"
#include "user/src/tls/error.h"

namespace kovra::tls {

constexpr uint16_t VERSION_1_2 = 0x0303;

enum class ContentType : uint8_t { ChangeCipherSpec = 20, Alert = 21, Handshake = 22, ApplicationData = 23 };

struct Record {
    ContentType type;
    std::vector<uint8_t> plaintext;
};

// The protection of the records that go one way (RFC 5288).
class CipherState {
public:
    using Iv = std::array<uint8_t, 4>;

    CipherState(const aes::Key& key, const Iv& iv, aes::Engine engine = aes::best_engine())
        : gcm_(key, engine), iv_(iv) {}

    // From plaintext to a record's fragment, and back.
    std::vector<uint8_t> seal(ContentType type, base::Bytes plaintext);
    // Decrypts in place, and returns where the plaintext lies.
    Result<base::MutableBytes> open(ContentType type, base::MutableBytes fragment);

private:
    static constexpr size_t AAD_SIZE = 13; // the record's number and its header

    aes::Nonce nonce_of(base::Bytes fragment) const;
    std::array<uint8_t, AAD_SIZE> additional_data(ContentType type, size_t length) const;

    aes::Gcm gcm_;
    Iv iv_;
    uint64_t seq_ = 0;
};

// After any error the stream is of no further use.
class TlsStream {
public:
    // Runs the handshake. `now` is the Unix time by which the certificates are judged.
    static Result<std::unique_ptr<TlsStream>> connect(net::TcpStream tcp, std::string_view host, int64_t now);

    // Sends as many records as the data needs.
    Result<> send_record(ContentType type, base::Bytes data);

    // Nothing at the end of the stream. A record that the end cuts short is an error.
    Result<std::optional<Record>> recv_record();

    // Application data; 0 at the end of the stream.
    Result<size_t> read(base::MutableBytes buffer);

    void set_deadline(net::Deadline deadline) { tcp_.set_deadline(deadline); }
    const net::TcpStream& tcp() const { return tcp_; }

    // Whether bytes have come that no read has taken: a record, or part of one, or application data.
    bool holds_unread() const { return inbox_.size() > taken_ || !plaintext_.empty(); }

    // Whether the server ended the stream with close_notify; otherwise whoever cut the connection may have cut data.
    bool closed_cleanly() const { return closed_cleanly_; }

private:
    friend class Handshake;

    explicit TlsStream(net::TcpStream tcp) : tcp_(std::move(tcp)) {}

    // A record as it lies in the inbox, decrypted in place, until the next record is taken.
    struct View {
        ContentType type;
        base::MutableBytes plaintext;
    };
    Result<std::optional<View>> next_record();

    Result<bool> fill_inbox(size_t wanted);
    Result<size_t> read_plaintext(base::MutableBytes buffer);

    // After the handshake, the server's only message is HelloRequest, its way to ask for a new handshake, which this
    // client lets pass (RFC 5246, 7.4.1.1): four bytes of zero, which records may split as they split any message, but
    // which no record of another type may interrupt.
    Result<> take_hello_requests(base::Bytes messages);

    // Tells the server why the connection ends, where there is anything to tell; nothing more is read or sent.
    void end_with(const TlsError& error);

    net::TcpStream tcp_;
    std::optional<CipherState> read_state_; // each is absent until that side has sent its ChangeCipherSpec
    std::optional<CipherState> write_state_;
    // Received bytes; those from `taken_` on are not taken as records yet. Records are decrypted where they lie, and
    // the application data of the last one is read from there (`plaintext_`), so each byte is copied once on its way in
    // and once on its way out.
    base::Buffer<> inbox_;
    size_t taken_ = 0;
    base::MutableBytes plaintext_; // in `inbox_`: application data that has not been read
    bool closed_ = false;
    bool closed_cleanly_ = false;
    bool version_agreed_ = false;     // from the ServerHello on, every record carries TLS 1.2's number
    uint8_t hello_request_taken_ = 0; // bytes of a HelloRequest that records have brought so far
};

} // namespace kovra::tls

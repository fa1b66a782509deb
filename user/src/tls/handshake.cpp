// The client's side of a full TLS 1.2 handshake with an ephemeral elliptic-curve key exchange (RFC 5246, RFC 8422).
#include "crypto/sha256.h"
#include "user/src/tls/ecdh.h"
#include "user/src/tls/path.h"
#include "user/src/tls/stream.h"

namespace kovra::tls {
namespace {

using Random = std::array<uint8_t, 32>;

enum class MessageType : uint8_t {
    ClientHello = 1,
    ServerHello = 2,
    Certificate = 11,
    ServerKeyExchange = 12,
    CertificateRequest = 13,
    ServerHelloDone = 14,
    ClientKeyExchange = 16,
    Finished = 20,
};

enum class Extension : uint16_t {
    ServerName = 0,
    SupportedGroups = 10,
    PointFormats = 11,
    SignatureAlgorithms = 13,
    RenegotiationInfo = 0xFF01, // the server's answer to EMPTY_RENEGOTIATION_INFO
};

constexpr uint16_t ECDHE_ECDSA_WITH_AES_128_GCM_SHA256 = 0xC02B;
constexpr uint16_t ECDHE_RSA_WITH_AES_128_GCM_SHA256 = 0xC02F;
constexpr uint16_t EMPTY_RENEGOTIATION_INFO = 0x00FF; // a signal, not a suite
constexpr std::array CIPHER_SUITES{ECDHE_ECDSA_WITH_AES_128_GCM_SHA256, ECDHE_RSA_WITH_AES_128_GCM_SHA256,
                                   EMPTY_RENEGOTIATION_INFO};

struct SignatureScheme {
    uint16_t code;
    Hash hash;
    bool is_ecdsa;
};

constexpr SignatureScheme SIGNATURE_SCHEMES[]{
    {0x0403, Hash::Sha256, true},  {0x0503, Hash::Sha384, true},  {0x0401, Hash::Sha256, false},
    {0x0501, Hash::Sha384, false}, {0x0601, Hash::Sha512, false},
};

constexpr uint8_t NO_COMPRESSION = 0;
constexpr uint8_t HOST_NAME = 0;
constexpr uint8_t UNCOMPRESSED_POINTS = 0;
constexpr uint8_t NAMED_CURVE = 3;
constexpr std::array<uint8_t, 1> CHANGE_CIPHER_SPEC{1};
constexpr size_t MAX_SESSION_ID = 32;
constexpr std::array<uint8_t, 3> NO_CERTIFICATES{0, 0, 0};

constexpr size_t MESSAGE_HEADER_SIZE = 4;

// Far more than any chain of a few certificates needs. A message may announce 16 MiB, and is refused before it comes.
constexpr size_t MAX_MESSAGE_SIZE = 64 * base::KIB;
constexpr size_t MASTER_SECRET_SIZE = 48;
constexpr size_t VERIFY_DATA_SIZE = 12;

// The keys of both directions, as they come out of the PRF.
struct KeyBlock {
    aes::Key client_key;
    aes::Key server_key;
    CipherState::Iv client_iv;
    CipherState::Iv server_iv;
};

struct ServerHello {
    Random random;
    uint16_t suite;
};

constexpr Protocol SHORT_HELLO{"ServerHello kısa", AlertCode::DecodeError};

// The pseudo-random function of TLS 1.2, over SHA-256.
template <size_t SIZE>
std::array<uint8_t, SIZE> prf(base::Bytes secret, std::string_view label, base::Bytes seed,
                              base::Bytes more_seed = {}) {
    const crypto::Hmac key{secret};
    base::Writer output;
    auto link = key.mac({base::as_bytes(label), seed, more_seed});
    while (output.size() < SIZE) {
        output.put(key.mac({link, base::as_bytes(label), seed, more_seed}));
        link = key.mac({link});
    }
    return *base::Reader{output.bytes()}.array<SIZE>();
}

std::vector<uint8_t> handshake_msg(MessageType type, base::Bytes body) {
    return base::Writer{}.be<uint32_t>(std::to_underlying(type) << 24 | body.size()).put(body).finish();
}

std::vector<uint8_t> u16_prefixed(base::Bytes data) {
    return base::Writer{}.be<uint16_t>(data.size()).put(data).finish();
}

std::vector<uint8_t> u16_list(const auto& numbers) {
    base::Writer list;
    for (const uint16_t number : numbers)
        list.be<uint16_t>(number);
    return u16_prefixed(list.bytes());
}

// A server is asked by name only when it has one: an address is not a host name (RFC 6066, 3).
bool names_by_server_name(std::string_view host) {
    const auto parsed = x509::parse_host(host);
    return !parsed || parsed->address.empty();
}

std::vector<uint8_t> hello_extensions(std::string_view host) {
    base::Writer extensions;
    const auto add = [&](Extension type, base::Bytes data) {
        extensions.be<uint16_t>(std::to_underlying(type)).put(u16_prefixed(data));
    };

    // The name goes without its final dot (RFC 6066, 3), which changes nothing about the host it names.
    const std::string_view name = host.ends_with('.') ? host.substr(0, host.size() - 1) : host;
    if (names_by_server_name(host))
        add(Extension::ServerName,
            u16_prefixed(base::Writer{}.u8(HOST_NAME).put(u16_prefixed(base::as_bytes(name))).bytes()));
    // In TLS 1.2 the groups offered bound the curve of the server's ECDSA certificate as well as the key exchange
    // (RFC 8422, 5.1.1), so a server with a P-384 certificate is reached only when P-384 is offered.
    add(Extension::SupportedGroups, u16_list(ecdh::GROUPS | std::views::transform(&ecdh::Group::code)));
    add(Extension::PointFormats, base::Writer{}.u8(1).u8(UNCOMPRESSED_POINTS).bytes());
    add(Extension::SignatureAlgorithms, u16_list(SIGNATURE_SCHEMES | std::views::transform(&SignatureScheme::code)));
    return extensions.finish();
}

std::vector<uint8_t> client_hello(std::string_view host, const Random& random) {
    base::Writer hello;
    hello.be<uint16_t>(VERSION_1_2).put(random);
    hello.u8(0); // no session to resume
    hello.put(u16_list(CIPHER_SUITES));
    hello.u8(1).u8(NO_COMPRESSION);
    return hello.put(u16_prefixed(hello_extensions(host))).finish();
}

std::optional<uint32_t> read_u24(base::Reader& in) {
    const base::Bytes bytes = TRY(in.take(3));
    return bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

template <class Length>
std::optional<base::Bytes> read_prefixed(base::Reader& in) {
    return in.take(TRY(in.be<Length>()));
}

// A server may answer only what the client offered (RFC 5246, 7.4.1.4): here the name it was asked by, the point
// formats and the safe renegotiation that the signal stands for (RFC 5746, 3.4), each once.
Result<> check_extensions(base::Reader in, bool named) {
    constexpr Protocol UNOFFERED{"sunucu istenmeyen bir uzantı gönderdi", AlertCode::UnsupportedExtension};
    std::vector<uint16_t> seen;
    while (!in.empty()) {
        const uint16_t type = TRY_OR(in.be<uint16_t>(), SHORT_HELLO);
        base::Reader data{TRY_OR(read_prefixed<uint16_t>(in), SHORT_HELLO)};
        if (std::ranges::contains(seen, type))
            return std::unexpected(Protocol{"sunucu bir uzantıyı iki kez gönderdi", AlertCode::IllegalParameter});
        seen.push_back(type);

        switch (Extension{type}) {
        case Extension::ServerName:
            if (!named)
                return std::unexpected(UNOFFERED);
            if (!data.empty())
                return std::unexpected(SHORT_HELLO);
            break;
        case Extension::PointFormats: {
            const base::Bytes formats = TRY_OR(read_prefixed<uint8_t>(data), SHORT_HELLO);
            if (!data.empty() || !std::ranges::contains(formats, UNCOMPRESSED_POINTS))
                return std::unexpected(Protocol{"sunucu nokta biçimini desteklemiyor", AlertCode::IllegalParameter});
            break;
        }
        case Extension::RenegotiationInfo:
            if (data.rest().size() != 1 || data.rest()[0] != 0)
                return std::unexpected(
                    Protocol{"sunucu yeniden el sıkışma bilgisini bozdu", AlertCode::HandshakeFailure});
            break;
        default: return std::unexpected(UNOFFERED);
        }
    }
    return {};
}

// A body that ends after the compression method is taken as having no extensions; the method itself is never left
// out (RFC 5246, 7.4.1.3).
Result<ServerHello> parse_server_hello(base::Reader in, bool named) {
    if (TRY_OR(in.be<uint16_t>(), SHORT_HELLO) != VERSION_1_2)
        return std::unexpected(Protocol{"sunucu TLS 1.2 dışında bir sürüm seçti", AlertCode::ProtocolVersion});
    const Random random = TRY_OR(in.array<sizeof(Random)>(), SHORT_HELLO);
    if (TRY_OR(read_prefixed<uint8_t>(in), SHORT_HELLO).size() > MAX_SESSION_ID)
        return std::unexpected(Protocol{"sunucunun oturum kimliği 32 bayttan uzun", AlertCode::DecodeError});
    const ServerHello hello{random, TRY_OR(in.be<uint16_t>(), SHORT_HELLO)};
    if (TRY_OR(in.u8(), SHORT_HELLO) != NO_COMPRESSION)
        return std::unexpected(Protocol{"sunucu sıkıştırma seçti", AlertCode::IllegalParameter});
    if (in.empty())
        return hello;
    const base::Bytes extensions = TRY_OR(read_prefixed<uint16_t>(in), SHORT_HELLO);
    if (!in.empty())
        return std::unexpected(SHORT_HELLO);
    TRY(check_extensions(base::Reader{extensions}, named));
    return hello;
}

// The list's length must be that of the certificates in it, which fill the message: bytes that neither counts are
// bytes that two readers of the message would take apart differently.
Result<std::vector<base::Bytes>> parse_certificate_list(base::Reader in) {
    const uint32_t length = TRY_OR(read_u24(in), (Protocol{"sertifika listesi kısa", AlertCode::DecodeError}));

    std::vector<base::Bytes> chain;
    const size_t listed = in.rest().size();
    while (in.rest().size() >= 3)
        chain.push_back(TRY_OR(in.take(*read_u24(in)), (Protocol{"sertifika kısa", AlertCode::DecodeError})));
    if (!in.empty() || length != listed)
        return std::unexpected(Protocol{"sertifika listesinin uzunluğu tutmuyor", AlertCode::DecodeError});
    return chain;
}

// Puts the server's messages together: a record may hold several, and one may span several records of the handshake's
// type. A HelloRequest, which a server may send at any time, is passed over while the handshake runs, and kept out of
// the transcript (RFC 5246, 7.4.1.1).
class Messages {
public:
    // With its header.
    Result<std::vector<uint8_t>> next(TlsStream& stream) {
        for (;;) {
            if (buffer_.size() >= MESSAGE_HEADER_SIZE &&
                base::load_be<uint32_t>(buffer_) % (1 << 24) > MAX_MESSAGE_SIZE)
                return std::unexpected(Protocol{"el sıkışma mesajı çok büyük", AlertCode::IllegalParameter});
            if (auto message = take())
                return std::move(*message);

            const std::optional<Record> record = TRY(stream.recv_record());
            if (!record)
                return std::unexpected(Protocol{"sunucu el sıkışmada bağlantıyı kapattı"});
            if (record->type != ContentType::Handshake)
                return std::unexpected(Protocol{"beklenmeyen kayıt türü"});
            add(record->plaintext);
        }
    }

    // A handshake record that came where no message was asked for.
    void add(base::Bytes fragment) {
        buffer_.append_range(fragment);
        drop_hello_requests();
    }

    // What has come and is no whole message yet, nor a whole HelloRequest.
    base::Bytes rest() const { return buffer_; }

private:
    std::optional<std::vector<uint8_t>> take() {
        base::Reader in{buffer_};
        TRY(in.u8());
        TRY(in.take(TRY(read_u24(in))));

        const auto end = buffer_.begin() + in.position();
        std::vector<uint8_t> message(buffer_.begin(), end);
        buffer_.erase(buffer_.begin(), end);
        drop_hello_requests();
        return message;
    }

    void drop_hello_requests() {
        size_t start = 0;
        while (buffer_.size() - start >= MESSAGE_HEADER_SIZE && base::load_be<uint32_t>(buffer_, start) == 0)
            start += MESSAGE_HEADER_SIZE;
        buffer_.erase(buffer_.begin(), buffer_.begin() + start);
    }

    std::vector<uint8_t> buffer_;
};

} // namespace

class Handshake {
public:
    explicit Handshake(TlsStream& stream) : stream_(stream) {}

    Result<> run(std::string_view host, int64_t now) {
        // Nothing is sent to a server whose certificates could not be judged.
        if (!x509::is_possible_time(now))
            return std::unexpected(x509::CertError::WrongClock);
        TRY(sys::random(client_random_));
        TRY(send(MessageType::ClientHello, client_hello(host, client_random_)));

        TRY(receive_hello(host));
        const x509::PublicKey server_key = TRY(receive_certificates(host, now));
        const auto [group, server_point] = TRY(receive_key_exchange(server_key));
        const bool certificate_requested = TRY(receive_request_and_done());

        // Without a certificate of its own, the client says so, and the server decides whether that will do.
        if (certificate_requested)
            TRY(send(MessageType::Certificate, NO_CERTIFICATES));
        TRY(send_key_exchange(group, server_point));
        const auto keys = std::bit_cast<KeyBlock>(
            prf<sizeof(KeyBlock)>(master_secret_, "key expansion", server_.random, client_random_));
        TRY(send_finished(keys));
        return receive_finished(keys);
    }

private:
    Result<> send(MessageType type, base::Bytes body) {
        const std::vector<uint8_t> message = handshake_msg(type, body);
        transcript_.update(message);
        return stream_.send_record(ContentType::Handshake, message);
    }

    // A reader of the next message's body, which lasts until the message after it is received.
    Result<base::Reader> receive(MessageType type, std::string_view complaint) {
        received_ = TRY(messages_.next(stream_));
        return accept(type, complaint);
    }

    Result<base::Reader> accept(MessageType type, std::string_view complaint) {
        if (MessageType{received_.front()} != type)
            return std::unexpected(Protocol{complaint});
        transcript_.update(received_);
        return base::Reader{std::span(received_).subspan(MESSAGE_HEADER_SIZE)};
    }

    // Whether the server asked for a certificate (RFC 5246, 7.4.4) before it said it was done.
    Result<bool> receive_request_and_done() {
        constexpr std::string_view DONE = "ServerHelloDone bekleniyordu";
        received_ = TRY(messages_.next(stream_));
        if (MessageType{received_.front()} != MessageType::CertificateRequest) {
            TRY(accept(MessageType::ServerHelloDone, DONE));
            return false;
        }

        base::Reader in = TRY(accept(MessageType::CertificateRequest, DONE));
        constexpr Protocol BROKEN{"sertifika isteği bozuk", AlertCode::DecodeError};
        const auto types = read_prefixed<uint8_t>(in);
        const auto schemes = read_prefixed<uint16_t>(in);
        if (!types || types->empty() || !schemes || schemes->size() % 2 != 0 || !read_prefixed<uint16_t>(in) ||
            !in.empty())
            return std::unexpected(BROKEN);
        TRY(receive(MessageType::ServerHelloDone, DONE));
        return true;
    }

    Result<> receive_hello(std::string_view host) {
        const base::Reader in = TRY(receive(MessageType::ServerHello, "ServerHello bekleniyordu"));
        server_ = TRY(parse_server_hello(in, names_by_server_name(host)));
        stream_.version_agreed_ = true;
        if (server_.suite != ECDHE_ECDSA_WITH_AES_128_GCM_SHA256 && server_.suite != ECDHE_RSA_WITH_AES_128_GCM_SHA256)
            return std::unexpected(Protocol{"sunucu desteklenmeyen şifre takımı seçti", AlertCode::IllegalParameter});
        return {};
    }

    Result<x509::PublicKey> receive_certificates(std::string_view host, int64_t now) {
        const base::Reader in = TRY(receive(MessageType::Certificate, "sertifika bekleniyordu"));
        const std::vector<base::Bytes> chain = TRY(parse_certificate_list(in));
        x509::PublicKey key = TRY(x509::verify_chain(chain, host, now));
        if (key.is_ec() != (server_.suite == ECDHE_ECDSA_WITH_AES_128_GCM_SHA256))
            return std::unexpected(
                Protocol{"sertifika anahtarı şifre takımıyla uyuşmuyor", AlertCode::IllegalParameter});
        return key;
    }

    struct ServerShare {
        ecdh::Group group;
        std::vector<uint8_t> point;
    };

    // The server's group and point, once its signature has shown that they come from the certificate's owner.
    Result<ServerShare> receive_key_exchange(const x509::PublicKey& key) {
        base::Reader in = TRY(receive(MessageType::ServerKeyExchange, "anahtar değişimi bekleniyordu"));
        const base::Bytes body = in.rest();
        const bool named = in.u8() == NAMED_CURVE;
        const uint16_t code = in.be<uint16_t>().value_or(0);
        const auto* group = std::ranges::find(ecdh::GROUPS, code, &ecdh::Group::code);
        if (!named || group == ecdh::GROUPS.end())
            return std::unexpected(
                Protocol{"sunucu P-256 ya da P-384 dışında bir eğri seçti", AlertCode::IllegalParameter});

        const base::Bytes point =
            TRY_OR(read_prefixed<uint8_t>(in), (Protocol{"anahtar kısa", AlertCode::DecodeError}));
        TRY(check_signature(key, body.first(in.position()), in));
        return ServerShare{*group, std::vector(point.begin(), point.end())};
    }

    Result<> check_signature(const x509::PublicKey& key, base::Bytes parameters, base::Reader in) const {
        const auto* scheme =
            std::ranges::find(SIGNATURE_SCHEMES, in.be<uint16_t>().value_or(0), &SignatureScheme::code);
        if (scheme == std::end(SIGNATURE_SCHEMES))
            return std::unexpected(Protocol{"desteklenmeyen imza algoritması", AlertCode::IllegalParameter});
        if (scheme->is_ecdsa != key.is_ec())
            return std::unexpected(Protocol{"imza algoritması anahtarla uyuşmuyor", AlertCode::IllegalParameter});

        const base::Bytes signature =
            TRY_OR(read_prefixed<uint16_t>(in), (Protocol{"imza kısa", AlertCode::DecodeError}));
        if (!in.empty())
            return std::unexpected(
                Protocol{"anahtar değişiminde imzadan sonra fazla bayt var", AlertCode::DecodeError});
        const auto signed_bytes = base::Writer{}.put(client_random_).put(server_.random).put(parameters).finish();
        if (!key.verify(scheme->hash, digest(scheme->hash, signed_bytes), signature))
            return std::unexpected(ServerSignature{});
        return {};
    }

    Result<> send_key_exchange(ecdh::Group group, base::Bytes server_point) {
        std::array<uint8_t, ecdh::SECP384R1.size> room;
        const base::MutableBytes secret = std::span(room).first(group.size);
        TRY(sys::random(secret));
        ecdh::clamp_secret(secret);

        const auto shared = TRY_OR(ecdh::shared_secret(group, secret, server_point),
                                   (Protocol{"sunucu noktası geçersiz", AlertCode::IllegalParameter}));
        master_secret_ = prf<MASTER_SECRET_SIZE>(shared, "master secret", client_random_, server_.random);

        const std::vector<uint8_t> point = ecdh::public_key(group, secret);
        return send(MessageType::ClientKeyExchange, base::Writer{}.u8(point.size()).put(point).bytes());
    }

    Result<> send_finished(const KeyBlock& keys) {
        TRY(stream_.send_record(ContentType::ChangeCipherSpec, CHANGE_CIPHER_SPEC));
        stream_.write_state_.emplace(keys.client_key, keys.client_iv);
        return send(MessageType::Finished, verify_data("client finished"));
    }

    // Before its ChangeCipherSpec the server may still ask for a new handshake, which is passed over, and send
    // nothing else.
    Result<Record> receive_change_cipher_spec() {
        constexpr Protocol EXPECTED{"ChangeCipherSpec bekleniyordu"};
        for (;;) {
            std::optional<Record> record = TRY(stream_.recv_record());
            if (record && record->type == ContentType::ChangeCipherSpec)
                return std::move(*record);
            if (!record || record->type != ContentType::Handshake)
                return std::unexpected(EXPECTED);
            messages_.add(record->plaintext);
            if (messages_.rest().size() >= MESSAGE_HEADER_SIZE)
                return std::unexpected(EXPECTED);
        }
    }

    Result<> receive_finished(const KeyBlock& keys) {
        const Record record = TRY(receive_change_cipher_spec());
        if (!std::ranges::equal(record.plaintext, CHANGE_CIPHER_SPEC))
            return std::unexpected(Protocol{"ChangeCipherSpec bozuk", AlertCode::IllegalParameter});
        // A message is not pieced together from records of two protections (RFC 5246, 6.2.1): the part sent in clear
        // would pass as part of what only the holder of the keys can send.
        if (!messages_.rest().empty())
            return std::unexpected(Protocol{"el sıkışma mesajı ChangeCipherSpec'ten önce bitmedi"});
        stream_.read_state_.emplace(keys.server_key, keys.server_iv);

        constexpr std::string_view COMPLAINT = "sunucu Finished doğrulanamadı";
        const auto expected = verify_data("server finished");
        if (!crypto::constant_time_equal(TRY(receive(MessageType::Finished, COMPLAINT)).rest(), expected))
            return std::unexpected(Protocol{COMPLAINT, AlertCode::DecryptError});
        // The handshake is over with Finished: what follows it in the same record belongs to no message, unless it is
        // a request for a new handshake, which is let pass as at any later time.
        return stream_.take_hello_requests(messages_.rest());
    }

    // Proves that the sender has the master secret and has seen the same messages so far.
    std::array<uint8_t, VERIFY_DATA_SIZE> verify_data(std::string_view label) const {
        return prf<VERIFY_DATA_SIZE>(master_secret_, label, transcript_.finish());
    }

    TlsStream& stream_;
    Messages messages_;
    std::vector<uint8_t> received_;
    crypto::Sha256 transcript_;
    Random client_random_{};
    ServerHello server_{};
    std::array<uint8_t, MASTER_SECRET_SIZE> master_secret_{};
};

Result<std::unique_ptr<TlsStream>> TlsStream::connect(net::TcpStream tcp, std::string_view host, int64_t now) {
    std::unique_ptr<TlsStream> stream{new TlsStream(std::move(tcp))};
    if (auto done = Handshake{*stream}.run(host, now); !done) {
        stream->end_with(done.error());
        return std::unexpected(done.error());
    }
    return stream;
}

} // namespace kovra::tls

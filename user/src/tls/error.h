// What can go wrong on a TLS connection.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "user/src/sys.h"
#include "user/src/tls/x509.h"

namespace kovra::tls {

// A system call failed.
struct Io {
    Errno error;
};

// What the client tells the server when it ends a connection over a fault of the server's (RFC 5246, 7.2.2).
enum class AlertCode : uint8_t {
    UnexpectedMessage = 10,
    BadRecordMac = 20,
    RecordOverflow = 22,
    HandshakeFailure = 40,
    BadCertificate = 42,
    UnsupportedCertificate = 43,
    CertificateExpired = 45,
    IllegalParameter = 47,
    UnknownCa = 48,
    DecodeError = 50,
    DecryptError = 51,
    ProtocolVersion = 70,
    UnsupportedExtension = 110,
};

// The server broke a rule of the handshake or of records.
struct Protocol {
    std::string_view text;
    AlertCode alert = AlertCode::UnexpectedMessage;
};

// The server sent an alert other than the one that ends a connection in good order.
struct Alert {
    uint8_t description;
};

// The key exchange was not signed with the certificate's key.
struct ServerSignature {};

// A protected record was changed on its way.
struct RecordIntegrity {};

using TlsError = std::variant<Io, Protocol, Alert, x509::CertError, ServerSignature, RecordIntegrity>;

template <class T = void>
using Result = std::expected<T, TlsError>;

// For the user.
std::string_view error_text(const TlsError& error);

// The alert that ends a connection over this error; nothing where the connection has already failed or ended, or
// where nothing was sent yet.
std::optional<AlertCode> alert_for(const TlsError& error);

inline TlsError convert_error(Errno error, base::As<TlsError>) {
    return Io{error};
}

} // namespace kovra::tls

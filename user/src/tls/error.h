// What can go wrong on a TLS connection.
#pragma once

#include <expected>
#include <string_view>
#include <variant>

#include "user/src/sys.h"
#include "user/src/tls/x509.h"

namespace kovra::tls {

// A system call failed.
struct Io {
    Errno error;
};

// The server broke a rule of the handshake or of records.
struct Protocol {
    std::string_view text;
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

inline TlsError convert_error(Errno error, base::As<TlsError>) {
    return Io{error};
}

} // namespace kovra::tls

#include "user/src/tls/error.h"

namespace kovra::tls {
namespace {

struct Texts {
    std::string_view operator()(Io) const { return "bağlantı hatası"; }
    std::string_view operator()(Protocol error) const { return error.text; }
    std::string_view operator()(Alert) const { return "sunucu TLS uyarısı gönderdi"; }
    std::string_view operator()(ServerSignature) const { return "sunucu anahtar imzası geçersiz"; }
    std::string_view operator()(RecordIntegrity) const { return "kayıt bütünlüğü bozuk"; }

    std::string_view operator()(x509::CertError error) const {
        switch (error) {
        case x509::CertError::Expired: return "sertifika süresi dolmuş (saat doğru mu?)";
        case x509::CertError::UntrustedRoot: return "sertifika güvenilen bir köke bağlanmıyor";
        case x509::CertError::WrongHost: return "sertifika bu ada ait değil";
        case x509::CertError::WrongClock: return "sistem saati yanlış, sertifikalar denetlenemiyor (saati düzeltin)";
        default: return "sertifika doğrulanamadı";
        }
    }
};

struct Alerts {
    std::optional<AlertCode> operator()(Io) const { return std::nullopt; }
    std::optional<AlertCode> operator()(Alert) const { return std::nullopt; }
    std::optional<AlertCode> operator()(Protocol error) const { return error.alert; }
    std::optional<AlertCode> operator()(ServerSignature) const { return AlertCode::DecryptError; }
    std::optional<AlertCode> operator()(RecordIntegrity) const { return AlertCode::BadRecordMac; }

    std::optional<AlertCode> operator()(x509::CertError error) const {
        switch (error) {
        case x509::CertError::WrongClock: return std::nullopt;
        case x509::CertError::Expired: return AlertCode::CertificateExpired;
        case x509::CertError::UntrustedRoot: return AlertCode::UnknownCa;
        case x509::CertError::UnsupportedAlgorithm:
        case x509::CertError::WeakKey: return AlertCode::UnsupportedCertificate;
        default: return AlertCode::BadCertificate;
        }
    }
};

} // namespace

std::optional<AlertCode> alert_for(const TlsError& error) {
    return std::visit(Alerts{}, error);
}

std::string_view error_text(const TlsError& error) {
    return std::visit(Texts{}, error);
}

} // namespace kovra::tls

#include "user/src/sysupdate/download.h"

#include "base/text.h"
#include "user/src/net/http.h"
#include "user/src/net/tcp.h"
#include "user/src/repository.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

constexpr std::string_view GATEWAY = "@gateway";
constexpr uint16_t STATUS_OK = 200;

Outcome<base::Buffer<>> body_of(std::string_view url, net::Request request) {
    net::Response response = TRY(net::request(std::move(request)));
    if (response.status != STATUS_OK)
        return failure("{}: HTTP {}", url, response.status);
    return std::move(response.body);
}

} // namespace

Outcome<std::string> repo_base() {
    std::string address = repository::configured_base().value_or(std::string(repository::DEFAULT_BASE));
    if (address.contains(GATEWAY)) {
        const abi::NetInfo network = TRY_OR(net::configuration(), "ağ bağlantısı yok");
        address = base::replace_all(address, GATEWAY, net::Ipv4{network.gateway}.to_string());
    }
    if (!address.ends_with('/'))
        address += '/';
    return address;
}

// Of an error answer the updater shows only the status.
Outcome<base::Buffer<>> download(std::string_view url, uint64_t most_bytes) {
    return body_of(url, {.url = std::string(url), .limit = {most_bytes, 0}});
}

Outcome<base::Buffer<>> download_signed(std::string_view url, uint64_t signed_bytes) {
    return body_of(url, {.url = std::string(url), .expected_bytes = signed_bytes, .limit = {signed_bytes, 0}});
}

Outcome<Manifest> refresh(std::string_view base) {
    const auto text = TRY(download(base::format("{}system/manifest", base), MAX_MANIFEST_BYTES));
    const auto signature = TRY_OR(download(base::format("{}system/manifest.sig", base), MAX_SIGNATURE_BYTES),
                                  "güncelleme imzasız (manifest.sig yok); güvenilmiyor");
    Manifest manifest = TRY(verified(text.span(), signature.span()));
    TRY(refuse_stale(manifest, Offer::Published));

    // Anyone may check for updates, but only the administrator can store the answer.
    if (write(LATEST_MANIFEST, manifest.bytes))
        static_cast<void>(write(LATEST_SIGNATURE, manifest.signature));
    return manifest;
}

std::string file_url(std::string_view base, std::string_view path) {
    const auto segments = base::split(path, "/");
    return base::format("{}system/files{}", base, base::join(segments | std::views::transform(net::path_segment), "/"));
}

} // namespace kovra::sysupdate

#include "user/src/sysupdate/manifest.h"

#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/hex.h"
#include "user/src/sysupdate/key.h"
#include "user/src/tls/bigint.h"

namespace kovra::sysupdate {
namespace {

constexpr std::string_view FORMAT_TAG = "kovra-system 1";
constexpr uint8_t PUBLIC_EXPONENT[]{0x01, 0x00, 0x01};

// All that an update may touch. tools/publish_update.py has the same two lists.
constexpr std::string_view ALLOWED_FILES[]{"/boot/EFI/BOOT/BOOTX64.EFI", KERNEL};
constexpr std::string_view ALLOWED_FOLDERS[]{"/bin/", "/apps/", "/usr/share/", "/lib/firmware/", "/lib/modules/"};

bool is_allowed(std::string_view path) {
    const auto holds_path = [&](std::string_view folder) { return path.starts_with(folder); };
    return !path.contains("..") &&
           (std::ranges::contains(ALLOWED_FILES, path) || std::ranges::any_of(ALLOWED_FOLDERS, holds_path));
}

bool is_signed(base::Bytes manifest, base::Bytes signature) {
    const auto modulus = crypto::from_hex(UPDATE_KEY);
    return modulus && signature.size() == modulus->size() &&
           tls::bigint::rsa_verify(*modulus, PUBLIC_EXPONENT, tls::Hash::Sha256, crypto::sha256(manifest), signature);
}

// `fields` is what follows the keyword: "{hash} {size} {path}".
Outcome<Entry> parse_file(std::string_view line, std::string_view fields) {
    const auto hash_and_rest = base::split_once(fields, " ");
    const auto size_and_path = hash_and_rest ? base::split_once(hash_and_rest->second, " ") : std::nullopt;
    if (!size_and_path)
        return failure("bozuk satır: {}", line);

    const std::string_view path = base::trim(size_and_path->second);
    if (!is_allowed(path))
        return failure("izin verilmeyen yol: {}", path);

    const auto size = base::parse<uint64_t>(size_and_path->first);
    if (!size)
        return failure("bozuk boyut: {}", line);
    return Entry{std::string(hash_and_rest->first), *size, std::string(path)};
}

// Unknown keywords are passed over, so that the format can grow.
Outcome<> take_line(Manifest& manifest, std::string_view line) {
    const auto [keyword, rest] = base::split_once(line, " ").value_or(base::TextPair{line, ""});
    if (keyword == "version") {
        manifest.version = base::trim(rest);
    } else if (keyword == "date") {
        manifest.date = base::trim(rest);
    } else if (keyword == "notes") {
        manifest.notes = base::trim(rest);
    } else if (keyword == "driver") {
        if (const auto driver = base::split_once(base::trim(rest), " "))
            manifest.drivers.push_back({std::string(driver->first), std::string(base::trim(driver->second))});
    } else if (keyword == "file") {
        manifest.entries.push_back(TRY(parse_file(line, rest)));
    }
    return {};
}

} // namespace

bool Entry::has_digest(const crypto::Sha256::Digest& digest) const {
    return crypto::to_hex(digest) == hash;
}

bool Entry::describes(base::Bytes content) const {
    return content.size() == size && has_digest(crypto::sha256(content));
}

Outcome<Manifest> verified(base::Bytes manifest, base::Bytes signature) {
    if (!is_signed(manifest, signature))
        return failure("güncelleme imzası geçersiz; kaynak Kovra deposu değil ya da değiştirilmiş");

    Manifest parsed = TRY(parse_unverified(manifest));
    parsed.bytes.assign_range(manifest);
    parsed.signature.assign_range(signature);
    return parsed;
}

Outcome<Manifest> parse_unverified(base::Bytes manifest) {
    const std::string text = base::utf8::lossy(manifest);
    const std::vector<std::string_view> lines = base::lines(text);
    if (lines.empty() || base::trim(lines.front()) != FORMAT_TAG)
        return failure("güncelleme bildirimi tanınmıyor");

    Manifest parsed;
    for (const std::string_view line : std::span(lines).subspan(1))
        TRY(take_line(parsed, line));
    if (parsed.version.empty())
        return failure("bildirimde sürüm yok");
    return parsed;
}

} // namespace kovra::sysupdate

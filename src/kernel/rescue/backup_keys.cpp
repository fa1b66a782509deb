// The keys file is text: "kovra-backup-keys 1", then "passphrase ROUNDS SALT SEALED" and, where it has one,
// "machine SEALED", all in hex but the rounds. It holds nothing secret: each sealed key opens only with what it was
// sealed under.
#include "kernel/rescue/backup_keys.h"

#include <algorithm>

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "crypto/hex.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view HEAD = "kovra-backup-keys 1";
constexpr std::string_view PASSPHRASE_PREFIX = "passphrase ";
constexpr std::string_view MACHINE_PREFIX = "machine ";
constexpr std::string_view LABEL = "backup key";

SealKey passphrase_key(std::string_view passphrase, const BackupKeys& keys) {
    SealKey stretched;
    users::stretch(passphrase, keys.salt, keys.iterations, stretched);
    return stretched;
}

std::optional<SealKey> opened(const SealKey& under, base::Bytes sealed) {
    const auto key = unseal(under, LABEL, sealed);
    SealKey opened;
    if (!key || key->size() != opened.size())
        return std::nullopt;
    std::ranges::copy(key->span(), opened.begin());
    return opened;
}

std::optional<std::vector<uint8_t>> sealed_key(const SealKey& under, const SealKey& key, const Nonce& nonce) {
    const auto sealed = seal(under, LABEL, nonce, key);
    if (!sealed)
        return std::nullopt;
    return std::vector<uint8_t>(sealed->span().begin(), sealed->span().end());
}

} // namespace

std::optional<BackupKeys> lock_backup_key(const SealKey& key, std::string_view passphrase, const users::Salt& salt,
                                          const SealKey* machine_key, const Nonce& passphrase_nonce,
                                          const Nonce& machine_nonce) {
    BackupKeys keys{.salt = salt};
    keys.by_passphrase = TRY(sealed_key(passphrase_key(passphrase, keys), key, passphrase_nonce));
    if (machine_key)
        keys.by_machine = TRY(sealed_key(*machine_key, key, machine_nonce));
    return keys;
}

std::optional<SealKey> open_with_passphrase(const BackupKeys& keys, std::string_view passphrase) {
    return opened(passphrase_key(passphrase, keys), keys.by_passphrase);
}

std::optional<SealKey> open_with_machine_key(const BackupKeys& keys, const SealKey& machine_key) {
    if (keys.by_machine.empty())
        return std::nullopt;
    return opened(machine_key, keys.by_machine);
}

std::string format_keys(const BackupKeys& keys) {
    std::string text = base::format("{}\n{}{} {} {}\n", HEAD, PASSPHRASE_PREFIX, keys.iterations,
                                    crypto::to_hex(keys.salt), crypto::to_hex(keys.by_passphrase));
    if (!keys.by_machine.empty())
        base::append(text, "{}{}\n", MACHINE_PREFIX, crypto::to_hex(keys.by_machine));
    return text;
}

std::optional<BackupKeys> parse_keys(std::string_view text) {
    const auto lines = base::lines(text);
    if (lines.size() < 2 || lines.size() > 3 || lines[0] != HEAD || !lines[1].starts_with(PASSPHRASE_PREFIX))
        return std::nullopt;

    const auto fields = base::split(lines[1].substr(PASSPHRASE_PREFIX.size()), " ");
    if (fields.size() != 3)
        return std::nullopt;
    const auto iterations = base::parse<uint64_t>(fields[0]);
    const auto salt = crypto::from_hex(fields[1]);
    auto by_passphrase = crypto::from_hex(fields[2]);
    BackupKeys keys;
    if (!iterations || *iterations < 1 || *iterations > users::MAX_STRETCH_ITERATIONS || !salt ||
        salt->size() != keys.salt.size() || !by_passphrase || by_passphrase->empty())
        return std::nullopt;
    keys.iterations = *iterations;
    std::ranges::copy(*salt, keys.salt.begin());
    keys.by_passphrase = *std::move(by_passphrase);

    if (lines.size() == 3) {
        auto by_machine = lines[2].starts_with(MACHINE_PREFIX)
                              ? crypto::from_hex(lines[2].substr(MACHINE_PREFIX.size()))
                              : std::nullopt;
        if (!by_machine || by_machine->empty())
            return std::nullopt;
        keys.by_machine = *std::move(by_machine);
    }
    if (format_keys(keys) != text)
        return std::nullopt;
    return keys;
}

} // namespace kernel::rescue

// The key of one backup, kept beside it so that its owner can open it on any machine. Every backup has a random key of
// its own, which seals its list and its copies; that key is kept sealed under the administrator's passphrase,
// stretched the way passwords are, and, for this machine's own convenience, under the key that only root of the
// machine that made it can read. Either opens it, so a lost or reinstalled system disk costs only the convenience.
// This also runs on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/accounts.h"
#include "kernel/rescue/seal.h"

namespace kernel::rescue {

// The fewest characters a passphrase has: anybody who holds the medium may guess at it for as long as he likes.
constexpr size_t MIN_PASSPHRASE_CHARACTERS = 8;

// The largest keys file that is read.
constexpr uint64_t MAX_KEYS_BYTES = 1024;

struct BackupKeys {
    uint64_t iterations = users::STRETCH_ITERATIONS;
    users::Salt salt{};
    std::vector<uint8_t> by_passphrase;
    std::vector<uint8_t> by_machine; // empty when there is none
};

// The backup's key sealed both ways. The nonces are the caller's, fresh for each.
std::optional<BackupKeys> lock_backup_key(const SealKey& key, std::string_view passphrase, const users::Salt& salt,
                                          const SealKey* machine_key, const Nonce& passphrase_nonce,
                                          const Nonce& machine_nonce);

std::optional<SealKey> open_with_passphrase(const BackupKeys& keys, std::string_view passphrase);
std::optional<SealKey> open_with_machine_key(const BackupKeys& keys, const SealKey& machine_key);

std::string format_keys(const BackupKeys& keys);

// Nothing unless the text is what `format_keys` writes, with a round count of 1..MAX_STRETCH_ITERATIONS.
std::optional<BackupKeys> parse_keys(std::string_view text);

} // namespace kernel::rescue

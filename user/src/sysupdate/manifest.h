// The signed list of a system's files; docs/services.md describes its format. Nothing here touches a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "crypto/sha256.h"
#include "user/src/sysupdate/files.h"

namespace kovra::sysupdate {

constexpr std::string_view KERNEL = "/boot/boot/kovra_os";

struct Entry {
    std::string hash; // as written; only lower-case digits ever match
    uint64_t size;
    std::string path;

    bool has_digest(const crypto::Sha256::Digest& digest) const;
    bool describes(base::Bytes content) const;
    bool is_on_efi_partition() const { return path.starts_with("/boot/"); }
};

struct Driver {
    std::string name;
    std::string description;
};

struct Manifest {
    std::string version;
    std::string date; // as written on the last "date" line: the day it was signed, "YYYY-MM-DD"
    std::string notes;
    std::vector<Driver> drivers;
    std::vector<Entry> entries;

    // What `verified` checked. Every copy on the disk is made from these, never from another copy.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> signature;
};

// Parses a manifest only once its signature has proved to be the update key's.
Outcome<Manifest> verified(base::Bytes manifest, base::Bytes signature);

// The second half of `verified`, for tests.
Outcome<Manifest> parse_unverified(base::Bytes manifest);

} // namespace kovra::sysupdate

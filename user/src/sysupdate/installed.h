// What is installed: the records of it, and how it differs from a manifest.
#pragma once

#include <span>

#include "user/src/sysupdate/files.h"
#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

constexpr std::string_view VERSION_RECORD = "/etc/kovra/version";
constexpr std::string_view DRIVERS_RECORD = "/etc/kovra/drivers";

// The version last, so that it never tells of files that are not in place.
constexpr std::string_view RECORDS[] = {INSTALLED_MANIFEST, DRIVERS_RECORD, VERSION_RECORD};

// "bilinmiyor" when there is no record.
std::string current_version();

// The records of an installed manifest: its copy, its drivers and its version. Each is written whole beside its place
// first (a write that returns is on the disk) and only then renamed into it, so that a full disk or a power cut leaves
// the record that was there, never an empty or partial one. `prepare_records` leaves nothing when it fails.
Outcome<> prepare_records(const Manifest& manifest);
Outcome<> commit_records();
void discard_records();

// Both of these, and the highest release seen raised to this one.
Outcome<> mark_current(const Manifest& manifest);

std::string drivers_text(std::span<const Driver> drivers);

// Read in pieces, so that it takes no more memory than one transfer.
Result<crypto::Sha256::Digest> digest_of(std::string_view path);

// The entries whose files must be replaced, in order. A file that the installed manifest lists with the same hash,
// and that still has its size, is not read.
std::vector<const Entry*> changed(std::span<const Entry> entries [[clang::lifetimebound]]);

} // namespace kovra::sysupdate

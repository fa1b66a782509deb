// Which release is newer, and which ones this machine takes. Versions are dotted decimal numbers ("0.9.10"): each
// number counts on its own, so 0.10 comes after 0.9, and numbers left out count as 0, so 1.2 and 1.2.0 are the same
// release.
#pragma once

#include <compare>
#include <optional>

#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// The highest release ever installed here and the newest manifest date ever applied. It only goes forward, and it
// lives beside the installed manifest, out of /etc, which a backup carries and a restore puts back as it was.
constexpr std::string_view HIGHEST_RECORD = "/var/verid/system/highest";

// Nothing when either is not a dotted version.
std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right);

// What a manifest is judged against: the highest of the version record, the installed manifest and HIGHEST_RECORD,
// and the newest date of the last two. No version when none of them holds one.
struct Highest {
    std::optional<std::string> version;
    std::string date; // empty when none is known
};
Highest highest_seen();

// Raises HIGHEST_RECORD to the manifest's release and date where they are higher; it is never lowered.
Outcome<> raise_highest(const Manifest& manifest);

// When the version record and the installed manifest name different releases, as after a restore of /etc: the text
// that says so.
std::optional<std::string> records_disagree();

// A signed manifest stays valid for ever, so whoever stands between the machine and the repository can offer an old
// one again. How one is judged:
enum class Offer {
    Published, // as the repository answers: neither older nor dated later than tomorrow
    Install,   // to be staged or applied: a newer release, not dated later than tomorrow
    Resumed,   // the stage of an apply that was cut off: not older, since its records may already be in place
};
// Refuses the manifest if its release is not newer (or, where the offer allows, not the same), if its date is missing,
// older than the last one applied, or later than tomorrow by the clock. A system that knows no installed release
// refuses every one, since otherwise removing the records would let any in.
Outcome<> refuse_stale(const Manifest& manifest, Offer offer);

} // namespace kovra::sysupdate

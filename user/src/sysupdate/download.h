// The updater's side of the repository. Plain HTTP is fine here: the signature is what protects an update.
#pragma once

#include "base/buffer.h"
#include "base/math.h"
#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// The repository's address, ending in '/', with the network's gateway in place of "@gateway".
Outcome<std::string> repo_base();

// The manifest lists each file of the system on a line: a few thousand lines, far below this. Its signature is as long
// as the key's modulus. Both are read before anything can vouch for them, so a server that sends more is refused.
constexpr uint64_t MAX_MANIFEST_BYTES = 4 * base::MIB;
constexpr uint64_t MAX_SIGNATURE_BYTES = 4 * base::KIB;

// The body of a 200 answer, after up to five redirects; a longer body than `most_bytes` is refused.
Outcome<base::Buffer<>> download(std::string_view url, uint64_t most_bytes);

// The same for a file whose size the manifest signed: no more than that is read, so a server cannot make the
// updater hold more than the release it offers.
Outcome<base::Buffer<>> download_signed(std::string_view url, uint64_t signed_bytes);

// Fetches and verifies the published manifest, and keeps a copy of it if it can.
Outcome<Manifest> refresh(std::string_view base);

// Where the repository has the file that belongs at `path`.
std::string file_url(std::string_view base, std::string_view path);

} // namespace kovra::sysupdate

// The updater's side of the repository. Plain HTTP is fine here: the signature is what protects an update.
#pragma once

#include "base/buffer.h"
#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {

// The repository's address, ending in '/', with the network's gateway in place of "@gateway".
Outcome<std::string> repo_base();

// The body of a 200 answer, after up to five redirects. Knowing its size saves the memory that growing would take.
Outcome<base::Buffer<>> download(std::string_view url, uint64_t expected_bytes = 0);

// Fetches and verifies the published manifest, and keeps a copy of it if it can.
Outcome<Manifest> refresh(std::string_view base);

// Where the repository has the file that belongs at `path`.
std::string file_url(std::string_view base, std::string_view path);

} // namespace kovra::sysupdate

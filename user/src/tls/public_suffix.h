// The public suffixes: names under which anyone may register a name of their own, such as "com" or "co.uk", from the
// ICANN part of the public suffix list that the build takes from the system's copy.
#pragma once

#include <string_view>

namespace kovra::tls {

// `domain` is in lower case, with labels that are not ASCII in their xn-- form. A name of one label is always taken
// for a suffix, listed or not, and so is one with an empty label.
bool is_public_suffix(std::string_view domain);

} // namespace kovra::tls

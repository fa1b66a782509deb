// Text from outside held to a bound. Whoever keeps a name, a title, a message or a line that came from a program, a
// user, a file, a peer, a device or firmware within a length decides what a longer one gets, and these are the only
// ways to decide it:
//   - `within`: the text whole, or nothing, so that the site refuses it and says so;
//   - `cut_visibly`: where only a width forces the bound (a line on the screen, a field of a fixed record), the text
//     cut between two characters and ended by `CUT_MARK`, so that nobody takes it for the whole.
// No function here cuts without the mark, and none cuts inside a character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

inline constexpr std::string_view CUT_MARK = "…";

// The text when it is at most `bound` bytes long, else nothing.
std::optional<std::string_view> within(std::string_view text, size_t bound);

// How many bytes of a text longer than `bound` stand before the mark: the longest start that ends between two
// characters and leaves room for `CUT_MARK` within the bound. For code that may not allocate.
size_t kept_before_mark(std::string_view text, size_t bound);

// The text when it fits in `bound` bytes; else its start and `CUT_MARK`, together at most `bound` bytes (only the
// start when the bound has no room for the mark).
std::string cut_visibly(std::string_view text, size_t bound);

} // namespace base

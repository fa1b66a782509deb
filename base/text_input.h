// One line of text that a person edits: the desktop's sign-in fields and launcher search, and the fields of programs.
// It alone takes a key into such a field, so every field refuses a key past its limit in the same unit, characters,
// and remembers that it did for the field to show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Positions count characters, not bytes. They may lie past the end, which is then where they are taken to be.
struct TextInput {
    // From `start` up to, but not including, `end`.
    struct Range {
        size_t start;
        size_t end;

        bool operator==(const Range&) const = default;
    };

    std::string text;
    std::optional<size_t> cursor; // without one, the caret is at the end
    std::optional<size_t> anchor; // where the selection began

    // The limit that the last addition would have passed. The field says so until its text changes, so that no key
    // is lost unseen.
    std::optional<size_t> refused_past;

    size_t length() const;
    size_t caret() const;

    // Never an empty range.
    std::optional<Range> selection() const;

    std::string_view slice(Range range) const;

    // Leaves the caret in the gap, and nothing selected.
    void erase(Range range);

    // Returns whether there was a selection.
    bool delete_selection();

    // Replaces the selection with `addition`, leaving out control characters, when the text then stays within `limit`
    // characters; a longer addition is refused whole, and marked `refused`. Returns whether it went in.
    bool insert(std::string_view addition, size_t limit);

    // The positions of the letters (grapheme clusters) on either side of `position`, so that the caret, a deletion or
    // the text that a field scrolls out of sight never parts a letter from its marks.
    size_t letter_before(size_t position) const;
    size_t letter_after(size_t position) const;

    // Where a character begins; the length of the text for one past its end.
    static size_t byte(std::string_view text, size_t index);
};

} // namespace base

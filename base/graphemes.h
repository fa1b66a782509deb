// Grapheme clusters: what a reader takes for one character, such as a letter with its marks, a Hangul syllable
// written in jamo, an emoji sequence or a flag. The boundaries are those of extended clusters in Unicode's text
// segmentation (UAX #29).
#pragma once

#include <iterator>
#include <string_view>

namespace base::unicode {

// The length in bytes of the cluster that begins the text; 0 for an empty text.
size_t cluster_length(std::string_view text);

// How many clusters the text holds: the places it takes in a grid of cells, as the console shows it.
size_t cluster_count(std::string_view text);

// The clusters of a text, for a range-based loop.
class Clusters {
public:
    explicit Clusters(std::string_view text) : rest_(text), length_(cluster_length(text)) {}

    Clusters begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }
    std::string_view operator*() const { return rest_.substr(0, length_); }
    bool operator==(std::default_sentinel_t) const { return rest_.empty(); }

    Clusters& operator++() {
        rest_.remove_prefix(length_);
        length_ = cluster_length(rest_);
        return *this;
    }

private:
    std::string_view rest_;
    size_t length_;
};

inline Clusters clusters(std::string_view text [[clang::lifetimebound]]) {
    return Clusters{text};
}

} // namespace base::unicode

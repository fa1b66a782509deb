// Paths as text. Nothing here looks at a volume, so nothing here decides what a path names: "." and ".." mean
// something only against the entries of a volume, and fs/walk.h is the one place that resolves them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace fs {

// `path` itself when it is absolute, else `base` and `path` in one text, with one "/" between them. Nothing is taken
// away: the walk does that, against what the volumes hold.
std::string join(std::string_view base, std::string_view path);

// Whether `path` is absolute and has no empty component, "." or "..": one that a walk follows name by name.
bool is_plain_path(std::string_view path);

// The text after the last "/", or "/" when that is empty.
std::string_view last_name(std::string_view path);

// The non-empty pieces between slashes, found as they are walked, so that a walk allocates nothing.
class Components {
public:
    class Iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::string_view path) : rest_(path) { ++*this; }

        std::string_view operator*() const { return current_; }
        Iterator& operator++() {
            const size_t start = std::min(rest_.find_first_not_of('/'), rest_.size());
            const size_t length = std::min(rest_.find('/', start), rest_.size()) - start;
            current_ = rest_.substr(start, length);
            rest_.remove_prefix(start + length);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }

        // Only the end has no piece.
        bool operator==(std::default_sentinel_t) const { return current_.empty(); }
        bool operator==(const Iterator& other) const {
            return current_.data() == other.current_.data() && current_.size() == other.current_.size();
        }

    private:
        std::string_view rest_;
        std::string_view current_;
    };

    explicit Components(std::string_view path) : path_(path) {}

    Iterator begin() const { return Iterator{path_}; }
    std::default_sentinel_t end() const { return {}; }
    bool empty() const { return begin() == end(); }
    std::string_view front() const { return *begin(); }
    size_t size() const { return std::ranges::distance(begin(), end()); }

private:
    std::string_view path_;
};

inline Components components(std::string_view path) {
    return Components{path};
}

std::string_view without_trailing_slashes(std::string_view path);

// Whether `path` lies strictly below `directory`, by whole components.
bool is_below(std::string_view path, std::string_view directory);

// Whether a directory entry of this name can be reached by appending it to a path.
bool is_plain_name(std::string_view name);

struct ParentAndName {
    std::string_view parent;
    std::string_view name;
};

// "/p/q/" gives "/p" and "q". Nothing for the root, for a path without "/", and for a final "." or "..".
std::optional<ParentAndName> split(std::string_view path);

} // namespace fs

// Parsing and printing of name paths.
#include "aml/name_path.h"

#include "base/text.h"
#include "base/utf8.h"

namespace aml::namespace_ {

std::string NameSeg::text() const {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>(code_ >> shift);
    return base::utf8::is_valid(text) ? text : "????";
}

std::optional<NamePath> NamePath::parse(std::string_view text) {
    NamePath path;
    if (text.starts_with('\\')) {
        path.absolute = true;
        text.remove_prefix(1);
    }
    for (; text.starts_with('^'); text.remove_prefix(1))
        ++path.parents;

    for (const std::string_view piece : base::split(text, ".")) {
        if (piece.size() > NameSeg::SIZE)
            return std::nullopt;
        if (!piece.empty())
            path.segments.emplace_back(piece);
    }
    return path;
}

} // namespace aml::namespace_

namespace aml::interp {

std::string path_text(const NamePath& path) {
    std::string text = path.absolute ? "\\" : "";
    text.append(path.parents, '^');

    const char* separator = "";
    for (const NameSeg segment : path.segments) {
        text += separator;
        text += segment.text();
        separator = ".";
    }
    return text;
}

} // namespace aml::interp

// A cluster is decomposed, its marks put in canonical order and then composed again. Marks never reach across a
// cluster's boundary, so a text is composed one cluster at a time.
#include "base/normalization.h"

#include <algorithm>
#include <cstdint>

#include "base/graphemes.h"
#include "base/utf8.h"

namespace base::unicode {
namespace {

struct ClassRun {
    char32_t first;
    char32_t last;
    uint8_t value;
};

// A canonical decomposition into one or two characters, which may decompose further.
struct Decomposition {
    char32_t code;
    char32_t first;
    char32_t second; // 0 for a single one
};

struct Composition {
    char32_t first;
    char32_t second;
    char32_t code;
};

#include "base/normalization_tables.inc"

// Hangul syllables decompose and compose by arithmetic.
constexpr char32_t S_BASE = 0xAC00, L_BASE = 0x1100, V_BASE = 0x1161, T_BASE = 0x11A7;
constexpr char32_t L_COUNT = 19, V_COUNT = 21, T_COUNT = 28, N_COUNT = V_COUNT * T_COUNT, S_COUNT = L_COUNT * N_COUNT;

uint8_t combining_class(char32_t code) {
    if (code < 0x300)
        return 0;
    const auto run = std::ranges::lower_bound(COMBINING_CLASSES, code, {}, &ClassRun::last);
    return run != std::end(COMBINING_CLASSES) && run->first <= code ? run->value : 0;
}

const Decomposition* decomposition(char32_t code) {
    if (code < 0xC0)
        return nullptr;
    const auto row = std::ranges::lower_bound(DECOMPOSITIONS, code, {}, &Decomposition::code);
    return row != std::end(DECOMPOSITIONS) && row->code == code ? &*row : nullptr;
}

std::optional<char32_t> composed(char32_t first, char32_t second) {
    if (first >= L_BASE && first < L_BASE + L_COUNT && second >= V_BASE && second < V_BASE + V_COUNT)
        return S_BASE + ((first - L_BASE) * V_COUNT + second - V_BASE) * T_COUNT;
    if (first >= S_BASE && first < S_BASE + S_COUNT && (first - S_BASE) % T_COUNT == 0 && second > T_BASE &&
        second < T_BASE + T_COUNT)
        return first + (second - T_BASE);

    const auto row = std::ranges::lower_bound(COMPOSITIONS, std::pair{first, second}, {},
                                              [](const Composition& row) { return std::pair{row.first, row.second}; });
    if (row == std::end(COMPOSITIONS) || row->first != first || row->second != second)
        return std::nullopt;
    return row->code;
}

// Appends the full decomposition of a character; false when the room runs out.
bool decompose(char32_t code, std::span<char32_t> room, size_t& used) {
    if (code >= S_BASE && code < S_BASE + S_COUNT) {
        const char32_t index = code - S_BASE;
        const char32_t parts[] = {L_BASE + index / N_COUNT, V_BASE + index % N_COUNT / T_COUNT,
                                  T_BASE + index % T_COUNT};
        for (const char32_t part : std::span(parts).first(parts[2] == T_BASE ? 2 : 3)) {
            if (used == room.size())
                return false;
            room[used++] = part;
        }
        return true;
    }
    if (const Decomposition* row = decomposition(code))
        return decompose(row->first, room, used) && (row->second == 0 || decompose(row->second, room, used));
    if (used == room.size())
        return false;
    room[used++] = code;
    return true;
}

} // namespace

std::optional<std::span<const char32_t>> compose_cluster(std::string_view cluster, std::span<char32_t> room) {
    size_t used = 0;
    for (const char32_t code : utf8::chars(cluster)) {
        if (!decompose(code, room, used))
            return std::nullopt;
    }

    // Marks in the order of their classes; equal classes keep their order.
    const auto marks = room.first(used);
    for (size_t next = 1; next < marks.size(); ++next) {
        for (size_t at = next; at > 0; --at) {
            const uint8_t later = combining_class(marks[at]);
            if (later == 0 || combining_class(marks[at - 1]) <= later)
                break;
            std::swap(marks[at - 1], marks[at]);
        }
    }

    // A mark joins the last starter unless a mark of the same or a higher class stands between them.
    if (marks.empty())
        return marks;
    size_t starter = 0;
    size_t kept = 1;
    int last_class = combining_class(marks[0]) == 0 ? 0 : 256;
    for (size_t at = 1; at < marks.size(); ++at) {
        const char32_t code = marks[at];
        const int code_class = combining_class(code);
        const std::optional<char32_t> joined = composed(marks[starter], code);
        if (joined && (last_class < code_class || last_class == 0)) {
            marks[starter] = *joined;
            continue;
        }
        if (code_class == 0)
            starter = kept;
        last_class = code_class;
        marks[kept++] = code;
    }
    return marks.first(kept);
}

std::string to_nfc(std::string_view text) {
    // Characters below U+0300 neither decompose in NFC's sense nor join what stands before them.
    if (std::ranges::all_of(text, [](uint8_t byte) { return byte < 0xCC; }))
        return std::string{text};

    constexpr size_t LONGEST_DECOMPOSITION = 4;
    std::string composed_text;
    std::u32string room;
    for (const std::string_view cluster : clusters(text)) {
        if (!utf8::is_valid(cluster)) {
            composed_text += cluster;
            continue;
        }
        room.resize(utf8::count(cluster) * LONGEST_DECOMPOSITION);
        const std::span<const char32_t> codes = compose_cluster(cluster, room).value_or(std::span<const char32_t>{});
        for (const char32_t code : codes)
            utf8::append(composed_text, code);
    }
    return composed_text;
}

} // namespace base::unicode

// Values as text: the Display and Debug forms, and the placeholders of format strings.
#pragma once

#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

enum class Style : bool { Display, Debug };

// What follows the ":" of a placeholder.
struct Spec {
    enum class Align : uint8_t { ByKind, Left, Centre, Right };

    char32_t fill = ' ';
    Align align = Align::ByKind;
    bool sign = false;
    bool zero = false;
    size_t width = 0;
    std::optional<size_t> precision;
    char radix_letter = 0; // 'x', 'X', 'b' or 'o'
    Style style = Style::Display;
};

// What follows the ":" of a placeholder; empty when it asks for something that is not supported (an exponent, "#").
std::optional<Spec> parse_spec(std::string_view text);
std::string unsupported_spec(std::string_view spec);

// A format string, taken apart once when the program is loaded.
struct Template {
    struct Placeholder {
        std::string text_before;
        Spec spec;
        bool uses_own_fmt;       // a type's `fmt` method gets its say
        std::string unsupported; // the format specification, which the placeholder refuses to fill
    };

    explicit Template(std::string_view text);

    std::vector<Placeholder> placeholders;
    std::string text_after;
};

// The names of the fields of a struct or variant; none for any other value.
std::span<const std::string> field_names(std::span<const code::TypeDef> types, const V& value);

class Vm;

// Appends to `out`. What a value holds is always shown in Debug form: through its type's own `impl Debug` when there is
// one and the printer was given the machine to run it.
class Printer {
public:
    Printer(std::span<const code::TypeDef> types, std::string& out, Vm* vm = nullptr)
        : types_(types), out_(out), vm_(vm) {}

    Result<void> show(const V& value, Style style);
    Result<void> show(const V& value, const Spec& spec);

private:
    void number(std::integral auto value, int radix = 10);
    void debug_float(double value, bool single);
    void exponent_float(double value, bool single);
    void debug_character(char32_t code, char32_t quote);
    void debug_text(std::string_view text);
    Result<void> compound(const V& value, Style style);
    Result<void> sequence(std::string_view open, std::span<const V> values, std::string_view close);
    Result<void> record(const V& value);
    Result<void> map(const V& value);
    Result<void> unpadded(const V& value, const Spec& spec);
    void pad(size_t start, bool is_number, const Spec& spec);

    std::span<const code::TypeDef> types_;
    std::string& out_;
    Vm* vm_;
    const Spec* leaf_spec_ = nullptr; // of a Debug placeholder, while the value inside it is written
};

} // namespace kovra::zyl::vm

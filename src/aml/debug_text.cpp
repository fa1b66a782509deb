// Each variant prints as its name and, in brackets, its payload.
#include "aml/debug_text.h"

#include "base/format.h"
#include "base/scope.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace aml {
namespace {

constexpr std::pair<char32_t, const char*> ESCAPES[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}, {'\0', "\\0"},
};

void append_escaped(std::string& out, char32_t character) {
    for (const auto& [special, escape] : ESCAPES) {
        if (character == special) {
            out += escape;
            return;
        }
    }
    if (base::unicode::is_control(character))
        out += base::format("\\u{{{:x}}}", static_cast<uint32_t>(character));
    else
        base::utf8::append(out, character);
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char32_t character : base::utf8::chars(text))
        append_escaped(out, character);
    return out + '"';
}

template <class Item>
std::string list_text(const std::vector<Item>& items) {
    std::string out;
    for (const Item& item : items) {
        if (!out.empty())
            out += ", ";
        if constexpr (std::is_same_v<Item, Value>)
            out += debug_text(item);
        else
            base::append(out, "{}", item);
    }
    return '[' + out + ']';
}

} // namespace

std::string debug_text(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Uninitialized: return "Uninitialized";
    case Value::Kind::Integer: return base::format("Integer({})", *value.if_integer());
    case Value::Kind::String: return base::format("String({})", quoted(*value.if_string()));
    case Value::Kind::Buffer: return base::format("Buffer({})", list_text(*value.if_buffer()));
    case Value::Kind::Package: return base::format("Package({})", list_text(*value.if_package()));
    case Value::Kind::Reference: return base::format("Reference({})", debug_text(*value.if_reference()));
    case Value::Kind::Node: return base::format("Node({})", *value.if_node());
    }
    std::unreachable();
}

std::string debug_text(const Target& target) {
    return std::visit(base::Overloaded{
                          [](Target::None) { return std::string{"None"}; },
                          [](Target::Debug) { return std::string{"Debug"}; },
                          [](Target::Local local) { return base::format("Local({})", local.slot); },
                          [](Target::Arg arg) { return base::format("Arg({})", arg.slot); },
                          [](Target::Node node) { return base::format("Node({})", node.index); },
                          [](const Target::Element& element) {
                              return base::format("Element({}, {})", debug_text(*element.container), element.index);
                          },
                          [](const Target::Temporary& temporary) {
                              return base::format("Temporary({})", debug_text(temporary.value));
                          },
                      },
                      target.place);
}

std::string debug_text(const AmlError& error) {
    using enum AmlError::Kind;
    switch (error.kind) {
    case UnexpectedEnd: return "UnexpectedEnd";
    case UnknownOpcode: return base::format("UnknownOpcode({}, {})", error.opcode, error.position);
    case NameNotFound: return base::format("NameNotFound({})", quoted(error.text));
    case Type: return base::format("Type({})", quoted(error.text));
    case Timeout: return "Timeout";
    case TooDeep: return "TooDeep";
    case Fatal: return "Fatal";
    }
    std::unreachable();
}

} // namespace aml

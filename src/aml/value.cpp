// Construction of values and their implicit conversions.
#include "aml/value.h"

#include <algorithm>
#include <atomic>

#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"

namespace aml::value {
namespace {

// Atomic because callers keep and drop query results outside the AML lock.
constinit std::atomic<size_t> CHARGED_BYTES{0};

// The length of a target's chain of Element containers, and the target at its end.
std::pair<size_t, const Target*> innermost(const Target& target) {
    size_t links = 0;
    const Target* inner = &target;
    for (; const auto* element = inner->get_if<Target::Element>(); ++links)
        inner = &*element->container;
    return {links, inner};
}

} // namespace

BoxedTarget::BoxedTarget(Target target) : target_(std::make_unique<Target>(std::move(target))) {}
BoxedTarget::BoxedTarget(const BoxedTarget& other) : target_(std::make_unique<Target>(*other)) {}
BoxedTarget::BoxedTarget(BoxedTarget&& other) noexcept = default;
BoxedTarget::~BoxedTarget() = default;

BoxedTarget& BoxedTarget::operator=(BoxedTarget other) noexcept {
    target_ = std::move(other.target_);
    return *this;
}

size_t MemoryCharge::total() {
    return CHARGED_BYTES.load(std::memory_order_relaxed);
}

void MemoryCharge::add(size_t bytes) {
    CHARGED_BYTES.fetch_add(bytes, std::memory_order_relaxed);
}

void MemoryCharge::subtract(size_t bytes) {
    CHARGED_BYTES.fetch_sub(bytes, std::memory_order_relaxed);
}

Value Value::string(std::string utf8) {
    const size_t size = utf8.size();
    return Value{std::move(utf8), size};
}

Value Value::buffer(Bytes bytes) {
    const size_t size = bytes.capacity();
    return Value{std::move(bytes), size};
}

Value Value::package(Elements elements) {
    const size_t size = elements.capacity() * sizeof(Value);
    return Value{std::move(elements), size};
}

Value Value::reference(Target target) {
    const size_t size = (innermost(target).first + 1) * sizeof(Target);
    return Value{BoxedTarget{std::move(target)}, size};
}

const Target* Value::if_reference() const {
    const auto* box = std::get_if<BoxedTarget>(&data_);
    return box ? &**box : nullptr;
}

const NodeIndex* Value::if_node() const {
    const auto* handle = std::get_if<NodeHandle>(&data_);
    return handle ? &handle->index : nullptr;
}

std::span<uint8_t> Value::mutable_bytes() {
    auto* bytes = std::get_if<Bytes>(&data_);
    return bytes ? std::span{*bytes} : std::span<uint8_t>{};
}

std::span<Value> Value::mutable_elements() {
    auto* elements = std::get_if<Elements>(&data_);
    return elements ? std::span{*elements} : std::span<Value>{};
}

std::optional<uint64_t> Value::as_integer() const {
    if (const auto* number = if_integer())
        return *number;
    if (const auto* bytes = if_buffer())
        return from_little_endian(*bytes);
    if (const auto* text = if_string())
        return parse_integer(*text);
    return std::nullopt;
}

std::optional<Bytes> Value::as_bytes() const {
    if (const auto* number = if_integer())
        return to_little_endian(*number);
    if (const auto* bytes = if_buffer())
        return *bytes;
    if (const auto* text = if_string())
        return Bytes(text->c_str(), text->c_str() + text->size() + 1);
    return std::nullopt;
}

std::optional<Target> Value::as_target() const {
    if (const auto* target = if_reference())
        return *target;
    if (const auto* index = if_node())
        return Target{Target::Node{*index}};
    return std::nullopt;
}

size_t Value::nesting() const {
    if (const auto* elements = if_package()) {
        size_t deepest = 0;
        for (const Value& element : *elements)
            deepest = std::max(deepest, element.nesting());
        return 1 + deepest;
    }
    if (const auto* target = if_reference()) {
        const auto [links, inner] = innermost(*target);
        const auto* temporary = inner->get_if<Target::Temporary>();
        return 1 + links + (temporary ? temporary->value.nesting() : 0);
    }
    return 0;
}

size_t Value::heap_bytes() const {
    size_t bytes = charge_.bytes();
    if (const auto* elements = if_package()) {
        for (const Value& element : *elements)
            bytes += element.heap_bytes();
    } else if (const auto* target = if_reference()) {
        if (const auto* temporary = innermost(*target).second->get_if<Target::Temporary>())
            bytes += temporary->value.heap_bytes();
    }
    return bytes;
}

std::optional<uint64_t> parse_integer(std::string_view text) {
    text = base::trim(text);
    if (text.starts_with("0x") || text.starts_with("0X"))
        return base::parse<uint64_t>(text.substr(2), 16);

    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789abcdefABCDEF"));
    return base::parse<uint64_t>(digits, 16).value_or(0);
}

std::string bytes_to_text(std::span<const uint8_t> bytes, uint64_t limit) {
    std::string text;
    for (const uint8_t byte : bytes.first(std::min<uint64_t>(limit, bytes.size()))) {
        if (byte == 0)
            break;
        base::utf8::append(text, byte);
    }
    return text;
}

uint64_t from_little_endian(std::span<const uint8_t> bytes) {
    uint64_t number = 0;
    for (size_t i = 0; i < std::min(bytes.size(), sizeof number); ++i)
        number |= uint64_t{bytes[i]} << (8 * i);
    return number;
}

Bytes to_little_endian(uint64_t number, size_t width) {
    Bytes bytes(width);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(number);
        number >>= 8;
    }
    return bytes;
}

} // namespace aml::value

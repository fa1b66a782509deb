// The data that AML computes with (Value) and the places where it is kept (Target). Both own all they hold, and copying
// one copies deeply; a method's argument that shares its caller's Buffer or Package does so through the place that
// holds it (interp.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "aml/name_path.h"

namespace aml::value {

class Value;
struct Target;

using Bytes = std::vector<uint8_t>;
using Elements = std::vector<Value>;

// An owned Target on the heap: what lets values and targets contain each other.
class BoxedTarget {
public:
    explicit BoxedTarget(Target target);
    BoxedTarget(const BoxedTarget& other);
    BoxedTarget(BoxedTarget&& other) noexcept;
    BoxedTarget& operator=(BoxedTarget other) noexcept;
    ~BoxedTarget();

    const Target& operator*() const { return *target_; }

private:
    std::unique_ptr<Target> target_;
};

// Counts a value's heap bytes for as long as it lives, so that the interpreter can refuse a table that hoards memory.
class MemoryCharge {
public:
    MemoryCharge() = default;
    explicit MemoryCharge(size_t bytes) : bytes_(bytes) {
        if (bytes_ != 0)
            add(bytes_);
    }
    MemoryCharge(const MemoryCharge& other) : MemoryCharge(other.bytes_) {}
    MemoryCharge(MemoryCharge&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}
    MemoryCharge& operator=(MemoryCharge other) noexcept {
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~MemoryCharge() {
        if (bytes_ != 0)
            subtract(bytes_);
    }

    size_t bytes() const { return bytes_; }
    // The bytes held by all values now alive.
    static size_t total();

private:
    static void add(size_t bytes);
    static void subtract(size_t bytes);

    size_t bytes_ = 0;
};

class Value {
public:
    // The first five are also the numbers that ObjectType gives.
    enum class Kind : uint8_t { Uninitialized, Integer, String, Buffer, Package, Reference, Node };

    Value() = default;
    static Value integer(uint64_t number) { return Value{number, 0}; }
    static Value string(std::string utf8);
    static Value buffer(Bytes bytes);
    static Value package(Elements elements);
    static Value reference(Target target);
    static Value node(NodeIndex index) { return Value{NodeHandle{index}, 0}; }

    Kind kind() const { return static_cast<Kind>(data_.index()); }

    // The payload, or null for a value of another kind.
    const uint64_t* if_integer() const { return std::get_if<uint64_t>(&data_); }
    const std::string* if_string() const { return std::get_if<std::string>(&data_); }
    const Bytes* if_buffer() const { return std::get_if<Bytes>(&data_); }
    const Elements* if_package() const { return std::get_if<Elements>(&data_); }
    const Target* if_reference() const;
    const NodeIndex* if_node() const;

    // The contents of a Buffer or Package, to be changed in place; empty for other kinds.
    std::span<uint8_t> mutable_bytes();
    std::span<Value> mutable_elements();

    // An Integer, a Buffer's first eight bytes or a String read as hexadecimal.
    std::optional<uint64_t> as_integer() const;
    // An Integer's eight bytes, a String's bytes and a NUL, or a Buffer's bytes.
    std::optional<Bytes> as_bytes() const;
    Bytes bytes_or_empty() const { return as_bytes().value_or(Bytes{}); }
    // What a Reference or Node stands for.
    std::optional<Target> as_target() const;

    // The ObjectType number.
    uint8_t type_code() const { return kind() <= Kind::Package ? static_cast<uint8_t>(kind()) : 0; }
    // Levels of packages and references; 0 for a plain value.
    size_t nesting() const;
    // The memory that the value and everything in it take.
    size_t heap_bytes() const;

private:
    struct NodeHandle {
        NodeIndex index;
    };

    template <class Payload>
    Value(Payload payload, size_t heap_bytes) : data_(std::move(payload)), charge_(heap_bytes) {}

    std::variant<std::monostate, uint64_t, std::string, Bytes, Elements, BoxedTarget, NodeHandle> data_;
    MemoryCharge charge_;
};

// Tells one method call or table load from every other.
using FrameId = uint64_t;

struct Target {
    struct None {};
    struct Debug {};
    // Locals and arguments stay bound to the call that named them, wherever the reference travels.
    struct Local {
        uint8_t slot;
        FrameId frame;
    };
    struct Arg {
        uint8_t slot;
        FrameId frame;
    };
    struct Node {
        NodeIndex index;
    };
    struct Element {
        BoxedTarget container;
        uint64_t index;
    };
    // A value without a home. Stores to it are dropped.
    struct Temporary {
        Value value;
    };

    template <class Place>
    const Place* get_if() const {
        return std::get_if<Place>(&place);
    }

    std::variant<None, Debug, Local, Arg, Node, Element, Temporary> place;
};

// ACPI's implicit reading of text as a number: hexadecimal, with or without "0x".
std::optional<uint64_t> parse_integer(std::string_view text);

// The bytes before the first NUL, at most `limit` of them, each taken as the character of that code.
std::string bytes_to_text(std::span<const uint8_t> bytes, uint64_t limit = UINT64_MAX);

// The first eight bytes (or fewer) as a number, and the `width` low bytes of a number.
uint64_t from_little_endian(std::span<const uint8_t> bytes);
Bytes to_little_endian(uint64_t number, size_t width = sizeof(uint64_t));

} // namespace aml::value

namespace aml {
using value::Bytes;
using value::Elements;
using value::Target;
using value::Value;
} // namespace aml

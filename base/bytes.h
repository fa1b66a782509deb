// Checked access to bytes from outside, with the byte order in every call.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace base {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline Bytes as_bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The same bytes as text; they need not be UTF-8.
inline std::string_view as_text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline bool equal(Bytes left, Bytes right) {
    return as_text(left) == as_text(right);
}

// Copies all of `from` to the start of `to`, which must be large enough. The two may overlap.
inline void copy(MutableBytes to, Bytes from) {
    if (!from.empty())
        __builtin_memmove(to.first(from.size()).data(), from.data(), from.size());
}

// `length` bytes at `offset`, or nothing when they do not all lie inside.
template <class T>
constexpr std::optional<std::span<T>> slice(std::span<T> items, uint64_t offset, uint64_t length) {
    if (offset > items.size() || length > items.size() - offset)
        return std::nullopt;
    return items.subspan(offset, length);
}

// Fields at fixed offsets, for records whose length has been checked. An offset out of range is a bug and traps.

template <std::integral T>
T load_le(Bytes bytes, size_t offset = 0) {
    T value;
    __builtin_memcpy(&value, bytes.subspan(offset, sizeof value).data(), sizeof value);
    return value;
}

template <std::integral T>
T load_be(Bytes bytes, size_t offset = 0) {
    return std::byteswap(load_le<T>(bytes, offset));
}

template <std::integral T>
void store_le(MutableBytes bytes, size_t offset, std::type_identity_t<T> value) {
    __builtin_memcpy(bytes.subspan(offset, sizeof value).data(), &value, sizeof value);
}

template <std::integral T>
void store_be(MutableBytes bytes, size_t offset, std::type_identity_t<T> value) {
    store_le<T>(bytes, offset, std::byteswap(value));
}

// A cursor over bytes that cannot be trusted. A read past the end gives nothing and consumes nothing.
class Reader {
public:
    constexpr explicit Reader(Bytes bytes) : bytes_(bytes) {}

    constexpr size_t position() const { return position_; }
    constexpr size_t remaining() const { return bytes_.size() - position_; }
    constexpr bool empty() const { return remaining() == 0; }

    // What has not been read yet; it stays unread.
    constexpr Bytes rest() const { return bytes_.subspan(position_); }

    [[nodiscard]] constexpr std::optional<Bytes> take(uint64_t length) {
        const auto taken = slice(bytes_, position_, length);
        if (taken)
            position_ += length;
        return taken;
    }

    [[nodiscard]] constexpr std::optional<uint8_t> peek() const {
        return empty() ? std::nullopt : std::optional(bytes_[position_]);
    }

    [[nodiscard]] constexpr std::optional<uint8_t> u8() {
        return empty() ? std::nullopt : std::optional(bytes_[position_++]);
    }

    template <std::integral T>
    [[nodiscard]] std::optional<T> le() {
        const auto field = take(sizeof(T));
        return field ? std::optional(load_le<T>(*field)) : std::nullopt;
    }

    template <std::integral T>
    [[nodiscard]] std::optional<T> be() {
        const auto field = take(sizeof(T));
        return field ? std::optional(load_be<T>(*field)) : std::nullopt;
    }

    template <size_t N>
    [[nodiscard]] std::optional<std::array<uint8_t, N>> array() {
        const auto field = take(N);
        if (!field)
            return std::nullopt;
        std::array<uint8_t, N> copied;
        copy(copied, *field);
        return copied;
    }

private:
    Bytes bytes_;
    size_t position_ = 0;
};

// Builds a message field by field.
class Writer {
public:
    Writer& u8(uint8_t value) { return le<uint8_t>(value); }

    template <std::integral T>
    Writer& le(std::type_identity_t<T> value) {
        return put(std::bit_cast<std::array<uint8_t, sizeof(T)>>(value));
    }

    template <std::integral T>
    Writer& be(std::type_identity_t<T> value) {
        return le<T>(std::byteswap(value));
    }

    Writer& put(Bytes bytes);
    Writer& put(std::string_view text) { return put(as_bytes(text)); }
    Writer& zeros(size_t count);

    size_t size() const { return bytes_.size(); }

    // What has been written so far, to read or to patch.
    MutableBytes bytes() { return bytes_; }
    std::vector<uint8_t> finish() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace base

// Errors are values, and TRY passes them up so that the good path reads straight down.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// Yields the value of a std::expected or std::optional, or returns its failure from the enclosing function.
#define TRY(...)                                                                                                       \
    ({                                                                                                                 \
        auto tried_ = (__VA_ARGS__);                                                                                   \
        if (!tried_) [[unlikely]]                                                                                      \
            return ::base::detail::failure_of(std::move(tried_));                                                      \
        *std::move(tried_);                                                                                            \
    })

// Like TRY, but fails with the given error: `TRY_OR(table.find(name), Error::NotFound)`.
#define TRY_OR(expression, ...)                                                                                        \
    ({                                                                                                                 \
        auto tried_ = (expression);                                                                                    \
        if (!tried_) [[unlikely]]                                                                                      \
            return ::std::unexpected(__VA_ARGS__);                                                                     \
        *std::move(tried_);                                                                                            \
    })

namespace base {

// The result of drivers and other code whose errors are fixed English texts.
template <class T = void>
using Result = std::expected<T, std::string_view>;

// The error of an empty std::optional.
struct Missing {};

// Names the target of an error conversion. To let TRY turn one error type into another, declare beside either
// `constexpr FsError convert_error(base::Missing, base::As<FsError>) { return FsError::Corrupt; }`.
template <class T>
struct As {};

namespace detail {

template <class From>
struct Failure {
    From error;

    template <class T, class To>
    constexpr operator std::expected<T, To>() && {
        if constexpr (std::is_convertible_v<From, To> || std::is_same_v<From, std::string_view>)
            return std::unexpected<To>(std::move(error));
        else
            return std::unexpected<To>(convert_error(std::move(error), As<To>{}));
    }

    template <class T>
        requires std::is_same_v<From, Missing>
    constexpr operator std::optional<T>() && {
        return std::nullopt;
    }
};

template <class T, class E>
constexpr Failure<E> failure_of(std::expected<T, E>&& failed) {
    return {std::move(failed).error()};
}

template <class T>
constexpr Failure<Missing> failure_of(std::optional<T>&&) {
    return {};
}

} // namespace detail
} // namespace base

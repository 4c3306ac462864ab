#pragma once
// Sums and products that report overflow instead of wrapping. Sizes and offsets taken from
// a file go through these before anything is allocated or sought, so a crafted number can
// never wrap into a small one.

#include <concepts>
#include <cstdint>
#include <optional>

// a + b and a × b, or nothing when the result does not fit in T.
template <std::integral T>
constexpr std::optional<T> CheckedSum(T a, T b)
{
    T sum{};
    return __builtin_add_overflow(a, b, &sum) ? std::nullopt : std::optional<T>(sum);
}

template <std::integral T>
constexpr std::optional<T> CheckedMultiply(T a, T b)
{
    T product{};
    return __builtin_mul_overflow(a, b, &product) ? std::nullopt : std::optional<T>(product);
}

// a × b × c in 64 bits, or nothing when the product does not fit.
constexpr std::optional<std::uint64_t> CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t c = 1)
{
    const std::optional<std::uint64_t> ab = CheckedMultiply(a, b);
    return ab ? CheckedMultiply(*ab, c) : std::nullopt;
}

// Four numbers that the processor works on at once. The usual operators apply lane by lane.
#pragma once

#include <cstdint>

namespace kovra::lanes {

using Floats = float __attribute__((vector_size(16)));
using Integers = int32_t __attribute__((vector_size(16)));

constexpr int COUNT = 4;

constexpr Floats splat(float value) {
    return Floats{value, value, value, value};
}

// Neither needs alignment. `T` may also be a plain float.
template <class T = Floats>
T load(const float* from) {
    T values;
    __builtin_memcpy(&values, from, sizeof values);
    return values;
}

template <class T>
void store(float* to, T values) {
    __builtin_memcpy(to, &values, sizeof values);
}

// Clamps, and then rounds toward zero. What is not a number becomes `low`.
inline Integers truncate_within(Floats values, float low, float high) {
    values = values > splat(low) ? values : splat(low);
    values = values < splat(high) ? values : splat(high);
    return __builtin_convertvector(values, Integers);
}

} // namespace kovra::lanes

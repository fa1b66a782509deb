// The loops over runs of pixels that carry most of every frame.
#pragma once

#include <cstdint>
#include <span>

namespace gfx::fast {

// Stores one word in every pixel.
void store(std::span<uint32_t> run, uint32_t word);

// Copies as many words as both runs have. The runs must not overlap.
void copy(std::span<uint32_t> run, std::span<const uint32_t> source);

// Lays one 0xAARRGGBB colour over every pixel.
void blend_const(std::span<uint32_t> run, uint32_t colour);

// Lays the colour over each pixel with the weight alpha * coverage / 255, as far as both runs reach.
void blend_coverage(std::span<uint32_t> run, std::span<const uint8_t> coverage, uint32_t colour, uint32_t alpha);

// Lays source pixels whose alpha says how much of the pixel they cover, in 256ths, with 0xFF for all of it.
void cover(std::span<uint32_t> run, std::span<const uint32_t> source);

// Lays the source pixels over the run at one opacity, ignoring their own alpha, as far as both runs reach.
void blend_opacity(std::span<uint32_t> run, std::span<const uint32_t> source, uint8_t opacity);

// Whether the several-at-once path of `blend_const` agrees with the formula for one pixel.
bool self_test();

} // namespace gfx::fast

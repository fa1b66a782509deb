// Painting a wallpaper at the size of the screen.
#pragma once

#include <expected>
#include <string>

#include "base/function_ref.h"
#include "gui/system.h"

namespace gui::wallpaper {

using PixelFunction = base::FunctionRef<uint32_t(int32_t x, int32_t y)>;

// Fills `image` from a pixel function. With `workers`, a large image is painted on all processors.
void generate(Image& image, System* workers, PixelFunction pixel);

void dim(Image& image, uint8_t percent);

// A picture file as a wallpaper, or why not. A picture is decoded whole before it is scaled, so one that would take
// more than half of `free_bytes`, or that has far more pixels than the screen, is refused before any decoding.
std::expected<Image, std::string> from_file(std::span<const uint8_t> file, Size screen, uint8_t dim_percent,
                                            uint64_t free_bytes);

} // namespace gui::wallpaper

// Picture files as wallpapers: the BMP and PPM readers, whose input may be hostile, and scaling to cover the screen.
#include "base/ascii.h"
#include "base/bytes.h"
#include "base/math.h"
#include "base/try.h"
#include "gui/wallpaper_art.h"

namespace gui::wallpaper_art {
namespace {

using gfx::pixel::rgb;

constexpr int64_t MAX_SIDE = 8192;

constexpr bool is_valid_side(int64_t pixels) {
    return pixels >= 1 && pixels <= MAX_SIDE;
}

struct BmpHeader {
    uint32_t data_offset;
    int64_t width;
    int64_t height;
    bool bottom_up;
    uint16_t depth;
};

std::optional<BmpHeader> bmp_header(base::Bytes file) {
    constexpr size_t HEADER_BYTES = 34;
    constexpr uint32_t UNCOMPRESSED = 0;
    constexpr uint32_t BIT_FIELDS = 3;

    const base::Bytes header = TRY(base::slice(file, 0, HEADER_BYTES));
    const auto data_offset = base::load_le<uint32_t>(header, 10);
    const int64_t width = base::load_le<int32_t>(header, 18);
    const int64_t signed_height = base::load_le<int32_t>(header, 22);
    const auto depth = base::load_le<uint16_t>(header, 28);
    const auto compression = base::load_le<uint32_t>(header, 30);

    const bool bottom_up = signed_height > 0;
    const int64_t height = bottom_up ? signed_height : -signed_height;
    const bool supported = (depth == 24 && compression == UNCOMPRESSED) ||
                           (depth == 32 && (compression == UNCOMPRESSED || compression == BIT_FIELDS));
    if (!supported || !is_valid_side(width) || !is_valid_side(height))
        return std::nullopt;
    return BmpHeader{data_offset, width, height, bottom_up, depth};
}

std::optional<Image> decode_bmp(base::Bytes file, gfx::png::Bound bound) {
    const auto [data_offset, width, height, bottom_up, depth] = TRY(bmp_header(file));
    const size_t pixel_bytes = depth / 8;
    const size_t row_bytes = base::align_up<size_t>(width * pixel_bytes, 4);
    const base::Bytes rows = TRY(base::slice(file, data_offset, row_bytes * height));

    auto image = TRY(gfx::png::PictureRows::create(width, height, bound));
    std::vector<uint32_t> pixels(width);
    for (int64_t y = 0; y < height; ++y) {
        const base::Bytes row = rows.subspan((bottom_up ? height - 1 - y : y) * row_bytes, row_bytes);
        for (int64_t x = 0; x < width; ++x) {
            const base::Bytes stored = row.subspan(x * pixel_bytes, 3);
            pixels[x] = rgb(stored[2], stored[1], stored[0]);
        }
        image.add_row(pixels);
    }
    return image.take();
}

// The next number of a PPM header, after any white space and comments.
std::optional<int64_t> ppm_number(base::Reader& in) {
    bool in_comment = false;
    for (uint8_t next = TRY(in.peek()); in_comment || !base::ascii::is_digit(next); next = TRY(in.peek())) {
        if (next == '#' || next == '\n')
            in_comment = next == '#';
        else if (!in_comment && !base::ascii::is_whitespace(next))
            return std::nullopt;
        TRY(in.u8());
    }

    int64_t number = 0;
    while (base::ascii::is_digit(TRY(in.peek()))) {
        number = number * 10 + (TRY(in.u8()) - '0');
        if (number > MAX_SIDE)
            return std::nullopt;
    }
    return number;
}

struct PpmHeader {
    int64_t width;
    int64_t height;
};

std::optional<PpmHeader> ppm_header(base::Reader& in) {
    const int64_t width = TRY(ppm_number(in));
    const int64_t height = TRY(ppm_number(in));
    const int64_t maximum = TRY(ppm_number(in));
    if (maximum != 255 || !is_valid_side(width) || !is_valid_side(height))
        return std::nullopt;
    return PpmHeader{width, height};
}

std::optional<Image> decode_ppm(base::Bytes after_magic, gfx::png::Bound bound) {
    base::Reader in{after_magic};
    const auto [width, height] = TRY(ppm_header(in));
    TRY(in.u8());
    const base::Bytes samples = TRY(in.take(width * height * 3));

    auto image = TRY(gfx::png::PictureRows::create(width, height, bound));
    std::vector<uint32_t> pixels(width);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const base::Bytes sample = samples.subspan(3 * (y * width + x), 3);
            pixels[x] = rgb(sample[0], sample[1], sample[2]);
        }
        image.add_row(pixels);
    }
    return image.take();
}

// Two neighbouring source pixels along one axis, and the share of the second in 1/256.
struct Tap {
    int64_t first;
    int64_t second;
    uint32_t weight;
};

Tap tap(int64_t position, int64_t target_length, int64_t crop_start, int64_t crop_length, int64_t source_length) {
    const int64_t centre = crop_start * 256 + (256 * position + 128) * crop_length / target_length - 128;
    const int64_t inside = std::max<int64_t>(centre, 0);
    const int64_t first = std::min(inside >> 8, source_length - 1);
    return {first, std::min(first + 1, source_length - 1), static_cast<uint32_t>(inside & 0xFF)};
}

} // namespace

std::optional<Image> decode(base::Bytes file, gfx::png::Bound bound) {
    if (base::as_text(file).starts_with("BM"))
        return decode_bmp(file, bound);
    if (base::as_text(file).starts_with("P6"))
        return decode_ppm(file.subspan(2), bound);

    Image image = TRY(gfx::png::decode(file, bound));
    for (uint32_t& pixel : image.pixels)
        pixel &= gfx::pixel::RGB_MASK;
    return image;
}

std::optional<Size> declared_size(base::Bytes file) {
    const auto size = [](int64_t width, int64_t height) {
        return Size{static_cast<int32_t>(width), static_cast<int32_t>(height)};
    };
    if (base::as_text(file).starts_with("BM")) {
        const BmpHeader header = TRY(bmp_header(file));
        return size(header.width, header.height);
    }
    if (base::as_text(file).starts_with("P6")) {
        base::Reader in{file.subspan(2)};
        const PpmHeader header = TRY(ppm_header(in));
        return size(header.width, header.height);
    }
    const gfx::png::Size header = TRY(gfx::png::declared_size(file));
    return size(header.width, header.height);
}

cover_sampler::cover_sampler(const Image& picture, int32_t width, int32_t height)
    : picture_(picture), target_{width, height}, crop_{0, 0, picture.width, picture.height} {
    if (int64_t{picture.width} * height > int64_t{picture.height} * width)
        crop_.w = static_cast<int32_t>(int64_t{picture.height} * width / height);
    else
        crop_.h = static_cast<int32_t>(int64_t{picture.width} * height / width);

    crop_.x = (picture.width - crop_.w) / 2;
    crop_.y = (picture.height - crop_.h) / 2;
}

uint32_t cover_sampler::operator()(int32_t x, int32_t y) const {
    const Tap column = tap(x, target_.w, crop_.x, crop_.w, picture_.width);
    const Tap row = tap(y, target_.h, crop_.y, crop_.h, picture_.height);

    const auto along = [&](int64_t source_row) {
        const int64_t start = source_row * picture_.width;
        return mix(picture_.pixels[start + column.first], picture_.pixels[start + column.second], column.weight);
    };
    return mix(along(row.first), along(row.second), row.weight);
}

base::Vector<uint32_t> scale_argb(std::span<const uint32_t> pixels, int32_t width, int32_t height, int32_t new_width,
                                  int32_t new_height) {
    return Image{{pixels.begin(), pixels.end()}, width, height}.scaled(new_width, new_height);
}

} // namespace gui::wallpaper_art

"""What a decoder gives for a picture reduced to fit a bound, worked out from the whole picture."""


def fitted(width, height, bound):
    """The size a picture is reduced to in order to fit the bound, keeping its aspect."""
    if width <= bound[0] and height <= bound[1]:
        return width, height
    if width * bound[1] >= height * bound[0]:
        return bound[0], min(max(height * bound[0] // width, 1), height)
    return min(max(width * bound[1] // height, 1), width), bound[1]


def area_average(rgba, width, height, new_width, new_height):
    """Each pixel the mean of the block of pixels it covers, colours weighted by their alpha."""

    def cover(index, new, old):
        first = old * index // new
        return first, min(max(first + 1, old * (index + 1) // new), old)

    out = bytearray()
    for j in range(new_height):
        top, bottom = cover(j, new_height, height)
        for i in range(new_width):
            left, right = cover(i, new_width, width)
            sums = [0, 0, 0, 0]
            for y in range(top, bottom):
                for x in range(left, right):
                    r, g, b, a = rgba[4 * (y * width + x) : 4 * (y * width + x) + 4]
                    sums = [sums[0] + r * a, sums[1] + g * a, sums[2] + b * a, sums[3] + a]
            n = (bottom - top) * (right - left)
            alpha = sums[3]
            out += bytes([sums[0] // alpha, sums[1] // alpha, sums[2] // alpha, alpha // n]) if alpha else bytes(4)
    return bytes(out)

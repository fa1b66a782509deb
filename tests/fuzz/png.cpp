// The PNG decoder. Each input is tried as a whole file, and as a header and a deflate stream in a sound frame, which
// gets past the signature and the chunk lengths without a corpus.
#include "gfx/png.h"

#include "base/bytes.h"
#include "base/panic.h"

namespace {

// Whole, and reduced as it is read, which the framed pictures of up to 40 pixels across reach.
void decode(base::Bytes file) {
    for (const gfx::png::Bound bound : {gfx::png::WHOLE, gfx::png::Bound{7, 3}}) {
        if (const auto image = gfx::png::decode(file, bound))
            base::ensure(image->pixels.size() == size_t(image->width) * image->height, "wrong number of pixels");
    }
}

void put_chunk(base::Writer& file, std::string_view type, base::Bytes data) {
    file.be<uint32_t>(data.size()).put(type).put(data).zeros(4);
}

std::vector<uint8_t> framed(base::Bytes fields, base::Bytes deflated) {
    base::Writer header;
    header.be<uint32_t>(fields[0] % 40).be<uint32_t>(fields[1] % 8).u8(1 << fields[2] % 4).u8(fields[3] % 7).zeros(3);

    base::Writer file;
    put_chunk(file.put("\x89PNG\r\n\x1A\n"), "IHDR", header.bytes());
    put_chunk(file, "PLTE", deflated);
    put_chunk(file, "tRNS", fields);
    put_chunk(file, "IDAT", base::as_bytes("\x78\x01"));
    put_chunk(file, "IDAT", deflated);
    return file.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const base::Bytes input{data, size};
    decode(input);
    if (size >= 4)
        decode(framed(input.first(4), input.subspan(4)));
    return 0;
}

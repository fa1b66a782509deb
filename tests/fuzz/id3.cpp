// The tag reader, whose texts go straight to the screen.
#include "base/panic.h"
#include "base/utf8.h"
#include "user/src/mp3/tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kovra::mp3::Tags tags = kovra::mp3::tags({data, size}, true);
    for (const std::string& text : {tags.title, tags.artist, tags.album})
        base::ensure(base::utf8::is_valid(text), "a text is not UTF-8");
    if (tags.picture)
        base::ensure(!tags.picture->empty() && &tags.picture->back() < data + size, "the picture is out of place");
    return 0;
}

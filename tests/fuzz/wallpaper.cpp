// The BMP and PPM readers, and the sampler that scales whatever they accept.
#include "base/panic.h"
#include "gui/wallpaper_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto picture = gui::wallpaper_art::decode({data, size}, {1280, 800});
    if (!picture)
        return 0;

    base::ensure(picture->pixels.size() == size_t(picture->width) * picture->height, "wrong number of pixels");
    for (const gui::Size screen : {gui::Size{1, 1}, {3, 4000}, {4000, 3}}) {
        const gui::wallpaper_art::cover_sampler sample{*picture, screen.w, screen.h};
        base::ensure((sample(0, 0) | sample(screen.w - 1, screen.h - 1)) <= 0xFFFFFF, "a pixel has alpha");
    }
    return 0;
}

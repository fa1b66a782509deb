// mp3_speed FILE: decodes a track and says how long it lasts and how long that took.
#include "apps/k-player/playing.h"
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    using namespace k_player;
    const std::vector<uint8_t> file = kovra::fs::read(arguments[1]).value();
    Playing playing = Playing::open(0, base::Buffer<>::copy_of(file).value()).value();

    const uint64_t start = sys::uptime_ms();
    while (!playing.produce(OUTPUT_RATE, FULL_VOLUME).empty()) {
    }
    io::print("mp3_speed: {} ms of sound in {} ms\n", playing.duration_ms(), sys::uptime_ms() - start);
    return 0;
}

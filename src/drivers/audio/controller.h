// An HD Audio controller: the link to its codecs and one output stream. It is polled, and by one thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/bytes.h"
#include "drivers/audio/codec.h"
#include "drivers/dma.h"
#include "drivers/registers.h"

namespace drivers::audio {

class Controller final : public Link {
public:
    static base::Result<std::unique_ptr<Controller>> create(Window window);

    Controller(Window window, Dma tables, Dma samples);
    ~Controller();

    std::vector<uint8_t> codec_addresses() const;
    std::optional<uint32_t> send(uint32_t command) override;

    // What the stream plays, round and round.
    base::MutableBytes samples() const { return samples_.bytes(); }

    // Plays from the beginning of `samples`.
    void start_stream();
    void stop_stream();
    size_t position() const;

private:
    base::Result<> reset();
    base::Result<> start_rings();
    std::optional<uint32_t> next_answer();

    Window window_;
    Window commands_;
    Window responses_;
    Window stream_;
    Dma tables_;
    Dma samples_;
    uint16_t command_entries_ = 0;
    uint16_t response_entries_ = 0;
    uint16_t last_command_ = 0;
    uint16_t last_response_ = 0;
};

} // namespace drivers::audio

// The bookkeeping of physical memory: one bit for each frame. Frames are named by number here, not by address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace memory {

class FrameAllocator {
public:
    static constexpr size_t words_for(uint64_t frames) { return (frames + FRAMES_PER_WORD - 1) / FRAMES_PER_WORD; }

    // Starts without any memory.
    explicit FrameAllocator(std::span<uint64_t> bitmap);

    // Hands the frames `first` up to `end` over to the allocator.
    void add(uint64_t first, uint64_t end);

    // The highest free frame, so that low memory is left for devices.
    std::optional<uint64_t> allocate();

    // The lowest run of `count` free frames from `first` up to `end`.
    std::optional<uint64_t> allocate_run(uint64_t count, uint64_t first, uint64_t end);

    // False when the frame is free already or lies outside the bitmap.
    [[nodiscard]] bool release(uint64_t frame);

    uint64_t total_frames() const { return total_frames_; }
    uint64_t free_frames() const { return free_frames_; }

private:
    static constexpr uint64_t FRAMES_PER_WORD = 64;

    static constexpr uint64_t bit_of(uint64_t frame) { return uint64_t{1} << frame % FRAMES_PER_WORD; }
    bool is_free(uint64_t frame) const { return free_bits_[frame / FRAMES_PER_WORD] & bit_of(frame); }
    void take(uint64_t frame);

    std::span<uint64_t> free_bits_;
    size_t words_in_play_ = 0; // no word from this index on has a free frame
    uint64_t total_frames_ = 0;
    uint64_t free_frames_ = 0;
};

} // namespace memory

// The frame bitmap.
#include "memory/frame_allocator.h"

#include <algorithm>
#include <bit>

namespace memory {

FrameAllocator::FrameAllocator(std::span<uint64_t> bitmap) : free_bits_(bitmap) {
    std::ranges::fill(free_bits_, 0);
}

void FrameAllocator::add(uint64_t first, uint64_t end) {
    for (uint64_t frame = first; frame < end;) {
        const size_t word = frame / FRAMES_PER_WORD;
        const uint64_t count = std::min(end - frame, FRAMES_PER_WORD - frame % FRAMES_PER_WORD);
        free_bits_[word] |= UINT64_MAX >> (FRAMES_PER_WORD - count) << frame % FRAMES_PER_WORD;

        words_in_play_ = std::max(words_in_play_, word + 1);
        total_frames_ += count;
        free_frames_ += count;
        frame += count;
    }
}

std::optional<uint64_t> FrameAllocator::allocate() {
    for (; words_in_play_ > 0; --words_in_play_) {
        const size_t word = words_in_play_ - 1;
        if (free_bits_[word] != 0) {
            const uint64_t frame = word * FRAMES_PER_WORD + std::bit_width(free_bits_[word]) - 1;
            take(frame);
            return frame;
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> FrameAllocator::allocate_run(uint64_t count, uint64_t first, uint64_t end) {
    end = std::min(end, words_in_play_ * FRAMES_PER_WORD);

    uint64_t run_start = first;
    for (uint64_t frame = first; frame < end; ++frame) {
        if (!is_free(frame)) {
            run_start = frame + 1;
        } else if (frame + 1 - run_start == count) {
            for (uint64_t taken = run_start; taken <= frame; ++taken)
                take(taken);
            return run_start;
        }
    }
    return std::nullopt;
}

bool FrameAllocator::release(uint64_t frame) {
    const size_t word = frame / FRAMES_PER_WORD;
    if (word >= free_bits_.size() || is_free(frame))
        return false;

    free_bits_[word] |= bit_of(frame);
    words_in_play_ = std::max(words_in_play_, word + 1);
    ++free_frames_;
    return true;
}

void FrameAllocator::take(uint64_t frame) {
    free_bits_[frame / FRAMES_PER_WORD] &= ~bit_of(frame);
    --free_frames_;
}

} // namespace memory

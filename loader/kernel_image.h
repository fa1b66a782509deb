// Loads the kernel's ELF file and finds the requests in it. Nothing in the file is trusted.
#pragma once

#include "abi/boot_protocol.h"
#include "loader/firmware.h"

namespace loader {

class KernelImage {
public:
    struct Segment {
        uint64_t address;
        uint64_t size;
        bool writable;
        bool executable;
    };

    KernelImage() = default;
    KernelImage(const KernelImage&) = delete;
    ~KernelImage() { firmware::free(memory_); }

    [[nodiscard]] Failure load(const char16_t* path);

    uint64_t entry() const { return entry_; }
    uint64_t virtual_base() const { return virtual_base_; }
    uint64_t physical_base() const { return reinterpret_cast<uint64_t>(memory_.items); }
    uint64_t size() const { return memory_.size; }
    View<const Segment> segments() const { return {segments_, segment_count_}; }

    // The kernel's request for this response, or null when it makes none.
    template <class Response>
    abi::boot::Request<Response>* request() const {
        return reinterpret_cast<abi::boot::Request<Response>*>(find_request(Response::ID));
    }

private:
    static constexpr size_t MOST_SEGMENTS = 16;
    static constexpr size_t MOST_REQUESTS = 64;

    Failure place(View<uint8_t> file);
    Failure collect_requests();
    View<uint64_t> request_area() const;
    uint64_t* find_request(const uint64_t* id) const;

    View<uint8_t> memory_;
    uint64_t virtual_base_ = 0;
    uint64_t entry_ = 0;
    Segment segments_[MOST_SEGMENTS];
    size_t segment_count_ = 0;
    uint64_t* requests_[MOST_REQUESTS];
    size_t request_count_ = 0;
};

} // namespace loader

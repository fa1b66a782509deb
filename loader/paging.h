// The page tables on which the kernel starts.
#pragma once

#include <stdint.h>

namespace loader {

constexpr uint64_t DIRECT_MAP = 0xFFFF'8000'0000'0000;

// Where the kernel will see something of the loader's.
template <class T>
T* direct_mapped(T* physical) {
    return reinterpret_cast<T*>(DIRECT_MAP + reinterpret_cast<uint64_t>(physical));
}

bool has_no_execute();

class PageTables {
public:
    struct Access {
        bool writable;
        bool executable;
        bool write_combining = false;
    };

    PageTables();

    // Maps whole pages. Where two ranges share a page, it gets the rights of both.
    void map(uint64_t address, uint64_t physical, uint64_t size, Access access);

    uint64_t root() const { return reinterpret_cast<uint64_t>(root_); }

    // A second root that also shows the direct map at address 0, for the instructions that switch paging on.
    uint64_t make_transition_root() const;

private:
    uint64_t& entry_for(uint64_t address, int level);

    uint64_t* root_;
};

} // namespace loader

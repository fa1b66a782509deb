#include "kernel/module/module.h"

#include <algorithm>

#include "arch/x86_64/smp.h"
#include "base/math.h"
#include "base/scope.h"
#include "base/text.h"
#include "boot/boot.h"
#include "fs/vfs.h"
#include "kernel/module/api.h"
#include "kernel/module/image.h"
#include "log/log.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "sched/mutex.h"

namespace kernel::module {
namespace {

using memory::PAGE_SIZE;
namespace paging = memory::paging;

// Held for the whole of a load.
constinit sched::mutex::Mutex<uint64_t> NEXT_ADDRESS{memory::MODULES_BASE};

uint64_t page_flags(memory::Protection protection) {
    switch (protection) {
    case memory::Protection::ReadOnly: return paging::PRESENT | paging::NO_EXECUTE;
    case memory::Protection::ReadWrite: return paging::PRESENT | paging::WRITABLE | paging::NO_EXECUTE;
    case memory::Protection::Executable: return paging::PRESENT;
    }
    std::unreachable();
}

// The frame is filled through the direct map, so no page is ever both writable and executable.
base::Result<> map_page(uint64_t page, base::Bytes contents, uint64_t flags) {
    const uint64_t frame = TRY_OR(memory::pmm::alloc_frame(), "out of memory");
    base::copy({memory::direct_map(frame), PAGE_SIZE}, contents);

    const auto mapped = paging::map_page_in(paging::KERNEL_ROOT, page, frame, flags);
    if (!mapped)
        memory::pmm::free_frame(frame);
    return mapped;
}

base::Result<> map_image(const Image& image, uint64_t address) {
    if (image.bytes.size() + PAGE_SIZE > memory::MODULES_END - address)
        return std::unexpected("module region is full");

    for (const elf::Segment& segment : image.layout.segments) {
        for (uint64_t offset = segment.first_page(); offset < segment.end_page(); offset += PAGE_SIZE)
            TRY(map_page(address + offset, image.bytes.span().subspan(offset, PAGE_SIZE),
                         page_flags(segment.protection)));
    }
    return {};
}

std::expected<Loaded, std::string> map_and_run(std::string_view name, base::Bytes file, uint64_t& next_address) {
    const uint64_t address = next_address;
    const Image image = TRY(build_image(file, address));
    const uint64_t size = image.bytes.size();

    base::OnExit unmap{[&] {
        paging::free_pages(paging::KERNEL_ROOT, address, size);
        arch::x86_64::smp::flush_tlb_others();
    }};
    TRY(map_image(image, address));

    const auto [result, still_referenced] =
        run_entry(reinterpret_cast<abi::module::Entry>(address + image.layout.entry));
    if (result == abi::module::LOADED || still_referenced) {
        unmap.cancel();
        next_address += size + PAGE_SIZE; // a guard page
    }

    if (result == abi::module::NO_HARDWARE)
        return std::unexpected("no matching hardware");
    if (result != abi::module::LOADED)
        return std::unexpected(base::format("init returned {}", result));
    return Loaded{std::string{name}, address, size};
}

std::expected<void, std::string> load_as(std::string_view name, std::string_view path) {
    const auto next_address = NEXT_ADDRESS.lock();
    if (std::ranges::contains(*LOADED.lock(), name, &Loaded::name))
        return std::unexpected("already loaded");

    const auto file = fs::read_all(path);
    if (!file)
        return std::unexpected(base::format("{}", file.error()));

    const Loaded loaded = TRY(map_and_run(name, file->span(), *next_address));
    LOADED.lock()->push_back(loaded);
    log::serial("module: {} loaded at {:#x}, {} KiB\n", name, loaded.base, loaded.size / base::KIB);
    return {};
}

std::vector<std::string> installed_modules() {
    std::vector<std::string> paths;
    for (const fs::Metadata& entry : fs::read_dir(FOLDER).value_or(std::vector<fs::Metadata>{})) {
        if (entry.kind == fs::Kind::File && entry.name.ends_with(SUFFIX))
            paths.push_back(fs::join(FOLDER, entry.name));
    }
    std::ranges::sort(paths);
    return paths;
}

} // namespace

constinit sync::SpinLock<std::vector<Loaded>> LOADED;

std::expected<void, std::string> load(std::string_view path) {
    const std::string_view file_name = fs::last_name(path);
    const std::string_view name = base::strip_suffix(file_name, SUFFIX).value_or(file_name);
    return load_as(name, path).transform_error([&](const auto& error) { return base::format("{}: {}", name, error); });
}

initcall::Result init(initcall::Detail& detail) {
    if (boot::has_flag("nomodules")) {
        detail.write("skipped (nomodules)");
        return {};
    }

    const std::vector<std::string> paths = installed_modules();
    for (const std::string& path : paths) {
        if (const auto loaded = load(path); !loaded)
            log::serial("module: {}\n", loaded.error());
    }

    const size_t count = LOADED.lock()->size();
    detail.write("{} of {} loaded", count, paths.size());
    return {};
}

} // namespace kernel::module

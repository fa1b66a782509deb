#include "loader/video.h"

#include "loader/firmware.h"

namespace loader {
namespace {

constexpr uint32_t BYTES_PER_PIXEL = 4;
constexpr uint32_t NO_MODE = UINT32_MAX;
constexpr uint32_t MOST_MODES_LISTED = 64;

bool is_linear_32_bit(const uefi::ModeInfo& mode) {
    if (mode.format == uefi::PixelFormat::BitMask)
        return (mode.red_mask | mode.green_mask | mode.blue_mask | mode.reserved_mask) >> 24 != 0;
    return mode.format < uefi::PixelFormat::BitMask;
}

// Zero for a mode that the kernel could not draw in.
Resolution resolution_of(uefi::GraphicsOutput* output, uint32_t mode) {
    size_t size;
    uefi::ModeInfo* info;
    if (output->query_mode(output, mode, &size, &info) != uefi::SUCCESS || !is_linear_32_bit(*info))
        return {};
    return {info->width, info->height};
}

uint32_t find_mode(uefi::GraphicsOutput* output, Resolution wanted) {
    for (uint32_t mode = 0; wanted.width != 0 && mode < output->state->mode_count; ++mode) {
        if (resolution_of(output, mode) == wanted)
            return mode;
    }
    return NO_MODE;
}

bool switch_to(uefi::GraphicsOutput* output, Resolution wanted) {
    const uint32_t mode = find_mode(output, wanted);
    return mode != NO_MODE && (mode == output->state->mode || output->set_mode(output, mode) == uefi::SUCCESS);
}

// The panel's preferred timing; without an EDID, the mode that the firmware chose.
Resolution native_resolution(const uefi::ActiveEdid* edid, const uefi::ModeInfo& current) {
    constexpr size_t EDID_SIZE = 128;
    constexpr size_t FIRST_TIMING = 54;
    if (!edid || edid->size < EDID_SIZE || load<uint16_t>(edid->bytes, FIRST_TIMING) == 0)
        return {current.width, current.height};
    const uint8_t* timing = edid->bytes + FIRST_TIMING;
    return {timing[2] | (timing[4] & 0xF0u) << 4, timing[5] | (timing[7] & 0xF0u) << 4};
}

CommandLine& operator<<(CommandLine& cmdline, Resolution resolution) {
    return cmdline << resolution.width << 'x' << resolution.height;
}

void list_modes(uefi::GraphicsOutput* output, CommandLine& cmdline) {
    cmdline.word() << "gop=";
    for (uint32_t mode = 0, listed = 0; mode < output->state->mode_count && listed < MOST_MODES_LISTED; ++mode) {
        if (const Resolution resolution = resolution_of(output, mode); find_mode(output, resolution) == mode)
            cmdline << (listed++ == 0 ? "" : ",") << resolution;
    }
}

abi::boot::ColorField field_of(uint32_t mask) {
    return {static_cast<uint8_t>(__builtin_popcount(mask)), static_cast<uint8_t>(__builtin_ctzg(mask, 0))};
}

abi::boot::Framebuffer describe(const uefi::GraphicsState& state, const uefi::ActiveEdid* edid) {
    const uefi::ModeInfo& mode = *state.info;
    const bool masked = mode.format == uefi::PixelFormat::BitMask;
    const bool red_first = mode.format == uefi::PixelFormat::Rgbx;
    return {.address = state.framebuffer,
            .width = mode.width,
            .height = mode.height,
            .pitch = mode.pixels_per_row * BYTES_PER_PIXEL,
            .bits_per_pixel = 8 * BYTES_PER_PIXEL,
            .model = abi::boot::Framebuffer::RGB,
            .red = field_of(masked      ? mode.red_mask
                            : red_first ? 0x0000FF
                                        : 0xFF0000),
            .green = field_of(masked ? mode.green_mask : 0x00FF00),
            .blue = field_of(masked      ? mode.blue_mask
                             : red_first ? 0xFF0000
                                         : 0x0000FF),
            .edid_size = edid ? edid->size : 0,
            .edid = edid ? edid->bytes : nullptr};
}

} // namespace

abi::boot::Framebuffer set_up_video(Resolution wanted, CommandLine& cmdline) {
    for (const uefi::Handle handle : firmware::handles_with(uefi::GraphicsOutput::GUID)) {
        // A handle without a device path is the firmware's own mirror of all screens.
        auto* output = firmware::protocol<uefi::GraphicsOutput>(handle);
        if (!firmware::protocol<uefi::DevicePath>(handle) || !output->state->info ||
            !is_linear_32_bit(*output->state->info) || output->state->framebuffer == 0)
            continue;

        const auto* edid = firmware::protocol<uefi::ActiveEdid>(handle);
        const Resolution native = native_resolution(edid, *output->state->info);
        if (!switch_to(output, wanted))
            switch_to(output, native);

        list_modes(output, cmdline);
        cmdline.word() << "native=" << native;
        return describe(*output->state, edid);
    }
    return {};
}

} // namespace loader

// Report descriptors, and what keyboards and pointers make of their reports.
#include "drivers/usb/hid.h"
#include "tests/host/usb/fake_bus.h"

namespace fake {
namespace {

using model::KERNEL;
using model::Motion;

// Items.
const ByteList DESKTOP{0x05, 0x01}, BUTTONS{0x05, 0x09};
const ByteList X{0x09, 0x30}, Y{0x09, 0x31}, WHEEL{0x09, 0x38};
const ByteList ABSOLUTE{0x81, 0x02}, RELATIVE{0x81, 0x06}, PADDING{0x81, 0x01}, OUTPUT{0x91, 0x02};
const ByteList PUSH{0xA4}, POP{0xB4};

ByteList wide_item(uint8_t prefix, uint32_t value) {
    return base::Writer{}.u8(prefix).le<uint32_t>(value).finish();
}

ByteList values(uint32_t count, uint32_t bits) {
    return join({wide_item(0x97, count), wide_item(0x77, bits)});
}

ByteList range(int32_t minimum, int32_t maximum) {
    return join({wide_item(0x17, minimum), wide_item(0x27, maximum)});
}

ByteList report_id(uint8_t id) {
    return {0x85, id};
}

// "page:usage@offset" for each field.
std::string layout(const ByteList& descriptor) {
    std::string text;
    for (const hid_report::Field& field : hid_report::input_fields(descriptor).fields)
        base::append(text, "{:x}:{:x}@{} ", field.usage_page, field.usage, field.bit_offset);
    return text;
}

TEST(HidReport, PlacesAndNamesTheFields) {
    const std::pair<ByteList, std::string_view> CASES[] = {
        {join({BUTTONS, {0x19, 1, 0x29, 3}, values(5, 1), ABSOLUTE}), "9:1@0 9:2@1 9:3@2 9:3@3 9:3@4 "},
        {join({DESKTOP, X, Y, values(3, 8), ABSOLUTE}), "1:30@0 1:31@8 1:31@16 "},
        {join({DESKTOP, wide_item(0x0B, 0x000D0030), values(1, 8), ABSOLUTE}), "d:30@0 "},
        {join({DESKTOP, values(1, 8), X, PADDING, X, OUTPUT, ABSOLUTE, Y, ABSOLUTE}), "1:31@16 "},
        {join({DESKTOP, values(1, 8), report_id(1), X, ABSOLUTE, report_id(2), Y, ABSOLUTE}), "1:30@0 1:31@0 "},
        {join({POP, DESKTOP, values(1, 8), PUSH, BUTTONS, values(1, 3), PADDING, POP, X, ABSOLUTE}), "1:30@3 "},
        {join({DESKTOP, {0xFE, 2, 0, 0x05, 0x09}, values(1, 8), X, ABSOLUTE, Y, {0x82, 0x02}}), "1:30@0 "},

        // Counts that would fill the heap, take for ever or wrap the offsets.
        {join({DESKTOP, values(1, 8), X, ABSOLUTE, values(UINT32_MAX, 0), Y, ABSOLUTE}), "1:30@0 "},
        {join({DESKTOP, values(UINT32_MAX, 0), PADDING, values(1, 8), X, ABSOLUTE}), "1:30@0 "},
        {join({DESKTOP, values(UINT32_MAX, 2), PADDING, values(1, 8), X, ABSOLUTE}), ""},
    };
    for (const auto& [descriptor, expected] : CASES)
        EXPECT_EQ(layout(descriptor), expected);
}

TEST(HidReport, SignsFollowTheLogicalMinimum) {
    const auto field_with = [](uint8_t minimum) {
        const ByteList descriptor =
            join({{0x15, minimum, 0x25, 0xFF}, values(1, 7), PADDING, values(1, 12), X, ABSOLUTE});
        return hid_report::input_fields(descriptor).fields.at(0);
    };
    const ByteList report{0x7F, 0x00, 0xFC};

    EXPECT_EQ(field_with(0x81).logical_max, -1);
    EXPECT_EQ(field_with(0x81).read(report), -2048);
    EXPECT_EQ(field_with(0).logical_max, 255);
    EXPECT_EQ(field_with(0).read(report), 2048);
    EXPECT_EQ(field_with(0).read(std::span{report}.first(2)), std::nullopt);
}

class Hid : public Bus {
protected:
    std::vector<Motion> motions_for(const ByteList& descriptor, std::initializer_list<ByteList> reports) {
        Device device{join({interface(CLASS_HID, 0, 0), endpoint(0x81, TransferType::Interrupt, 16)})};
        device.report_descriptor = descriptor;
        plug(&device);
        std::ranges::for_each(reports, device.pipe);
        unplug();
        return std::exchange(KERNEL.motions, {});
    }

    static ByteList typed() { return std::exchange(KERNEL.scan_codes, {}); }

    static ByteList typed_after(uint64_t milliseconds) {
        KERNEL.now_ms += milliseconds;
        hid::tick();
        return typed();
    }
};

TEST_F(Hid, ATouchpadIsDrivenByItsMouseReport) {
    const ByteList descriptor = join({DESKTOP,
                                      report_id(1),
                                      range(0, 255),
                                      values(2, 8),
                                      X,
                                      Y,
                                      ABSOLUTE,
                                      report_id(2),
                                      range(-127, 127),
                                      values(3, 8),
                                      X,
                                      Y,
                                      WHEEL,
                                      RELATIVE,
                                      BUTTONS,
                                      {0x19, 1, 0x29, 8},
                                      values(8, 1),
                                      ABSOLUTE});
    // Pulled out with two buttons held, it lets go of them.
    EXPECT_EQ(motions_for(descriptor, {{1, 5, 5}, {}, {2, 5}, {2, 0xFE, 3, 1, 0xF2}}),
              (std::vector<Motion>{{-2, 3, 0, 0x12, -1}, {0, 0, 0, 0, 0}}));
}

TEST_F(Hid, ATabletIsScaledWhateverItsRanges) {
    const ByteList wide = join({DESKTOP, values(1, 16), range(0, 32767), X, ABSOLUTE, range(0, 16383), Y, ABSOLUTE});
    EXPECT_EQ(motions_for(wide, {{0x10, 0, 0xFF, 0x3F}}), (std::vector<Motion>{{16, 32767, 32767, 0, 0}}));

    const ByteList extreme = join({DESKTOP, values(3, 32), range(INT32_MIN, INT32_MAX), X, Y, WHEEL, ABSOLUTE});
    const ByteList corner =
        base::Writer{}.le<int32_t>(INT32_MAX).le<int32_t>(INT32_MAX).le<int32_t>(INT32_MIN).finish();
    EXPECT_EQ(motions_for(extreme, {corner}), (std::vector<Motion>{{INT32_MAX, INT32_MAX, INT32_MAX, 0, INT32_MAX}}));
}

TEST_F(Hid, TheLastKeyPressedRepeatsUntilItIsReleased) {
    Device keyboard{boot_keyboard()};
    plug(&keyboard);

    keyboard.pipe(ByteList{0, 0, 0x04, 0, 0, 0, 0, 0});
    EXPECT_EQ(typed_after(499), ByteList{0x1E});
    EXPECT_EQ(typed_after(1), ByteList{0x1E});
    EXPECT_EQ(typed_after(32), ByteList{});
    keyboard.pipe(ByteList{0, 0, 1, 1, 1, 1, 1, 1}); // too many keys to tell
    EXPECT_EQ(typed_after(1), ByteList{0x1E});

    keyboard.pipe(ByteList{0, 0, 0x04, 0x4F, 0, 0, 0, 0});
    EXPECT_EQ(typed_after(500), (ByteList{0xE0, 0x4D, 0xE0, 0x4D}));
    keyboard.pipe(ByteList{0, 0, 0x04, 0x46, 0, 0, 0, 0}); // Print Screen has no code
    EXPECT_EQ(typed_after(1000), (ByteList{0xE0, 0xCD}));
}

TEST_F(Hid, AnUnpluggedKeyboardLetsGoOfItsKeys) {
    Device keyboard{boot_keyboard()};
    plug(&keyboard);
    const ByteList report{0x42, 0, 0x04, 0, 0, 0, 0, 0};
    keyboard.pipe(report);
    EXPECT_EQ(typed(), (ByteList{0x2A, 0xE0, 0x38, 0x1E}));

    unplug();
    keyboard.pipe(report); // one that another thread had already collected
    EXPECT_EQ(typed_after(1000), (ByteList{0xAA, 0xE0, 0xB8, 0x9E}));
}

} // namespace
} // namespace fake

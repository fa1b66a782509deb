#include "drivers/usb/hid_report.h"

#include "base/math.h"
#include "base/try.h"

namespace drivers::usb::hid_report {
namespace {

// An item's first byte without its size bits.
enum class Tag : uint8_t {
    Input = 0x80,
    Output = 0x90,
    Collection = 0xA0,
    Feature = 0xB0,
    EndCollection = 0xC0,

    UsagePage = 0x04,
    LogicalMinimum = 0x14,
    LogicalMaximum = 0x24,
    ReportSize = 0x74,
    ReportId = 0x84,
    ReportCount = 0x94,
    Push = 0xA4,
    Pop = 0xB4,

    Usage = 0x08,
    UsageMinimum = 0x18,
    UsageMaximum = 0x28,
};

constexpr uint8_t LONG_ITEM = 0xFE;
constexpr uint8_t SIZE_BITS = 0x03;

// The flags of an input item.
constexpr uint32_t CONSTANT = 1 << 0;
constexpr uint32_t VARIABLE = 1 << 1;
constexpr uint32_t RELATIVE = 1 << 2;

struct Usage {
    uint16_t page;
    uint16_t id;
};

constexpr uint16_t GENERIC_DESKTOP_PAGE = 0x01;
constexpr uint16_t BUTTON_PAGE = 0x09;
constexpr Usage X{GENERIC_DESKTOP_PAGE, 0x30};
constexpr Usage Y{GENERIC_DESKTOP_PAGE, 0x31};
constexpr Usage WHEEL{GENERIC_DESKTOP_PAGE, 0x38};
constexpr uint16_t LAST_BUTTON = 5;

int64_t sign_extend(uint64_t value, unsigned width) {
    return width == 0 ? 0 : static_cast<int64_t>(value << (64 - width)) >> (64 - width);
}

uint64_t little_endian(base::Bytes bytes) {
    std::array<uint8_t, sizeof(uint64_t)> padded{};
    base::copy(padded, bytes);
    return base::load_le<uint64_t>(padded);
}

struct Item {
    Tag tag;
    uint32_t data;
    unsigned size;

    int32_t signed_data() const { return sign_extend(data, size * 8); }
};

// The next short item; nothing at the end, or where an item does not fit.
std::optional<Item> next_item(base::Reader& in) {
    uint8_t prefix = TRY(in.u8());
    while (prefix == LONG_ITEM) {
        TRY(in.take(TRY(in.u8()) + 1));
        prefix = TRY(in.u8());
    }

    constexpr unsigned SIZES[] = {0, 1, 2, 4};
    const unsigned size = SIZES[prefix & SIZE_BITS];
    return Item{Tag(prefix & ~SIZE_BITS), uint32_t(little_endian(TRY(in.take(size)))), size};
}

// What stays in force from one main item to the next.
struct Globals {
    uint16_t usage_page;
    int32_t logical_min;
    int32_t logical_max;
    uint32_t report_size;
    uint32_t report_count;
    uint8_t report_id;
};

// What describes the next main item only.
struct Locals {
    std::vector<Usage> usages;
    std::optional<Usage> minimum;
    std::optional<uint16_t> maximum;

    bool empty() const { return !minimum && usages.empty(); }

    // The last usage repeats for as long as there are values.
    Usage of_value(uint32_t index) const {
        if (!minimum)
            return usages[std::min<size_t>(index, usages.size() - 1)];
        return {minimum->page, uint16_t(std::min<uint32_t>(minimum->id + index, maximum.value_or(minimum->id)))};
    }
};

class Parser {
public:
    InputFields parse(base::Bytes descriptor) && {
        base::Reader in{descriptor};
        for (auto item = next_item(in); item && !cut_short_; item = next_item(in))
            apply(*item);
        return std::move(result_);
    }

private:
    void apply(const Item& item) {
        switch (item.tag) {
        case Tag::Input: add_input(item.data); [[fallthrough]];
        case Tag::Output:
        case Tag::Collection:
        case Tag::Feature:
        case Tag::EndCollection: locals_ = {}; break;

        case Tag::UsagePage: globals_.usage_page = item.data; break;
        case Tag::LogicalMinimum: globals_.logical_min = item.signed_data(); break;
        case Tag::LogicalMaximum:
            globals_.logical_max = globals_.logical_min < 0 ? item.signed_data() : item.data;
            break;
        case Tag::ReportSize: globals_.report_size = item.data; break;
        case Tag::ReportCount: globals_.report_count = item.data; break;
        case Tag::ReportId:
            globals_.report_id = item.data;
            result_.has_report_ids = true;
            break;
        case Tag::Push: saved_.push_back(globals_); break;
        case Tag::Pop: pop(); break;

        case Tag::Usage: locals_.usages.push_back(usage_of(item)); break;
        case Tag::UsageMinimum: locals_.minimum = usage_of(item); break;
        case Tag::UsageMaximum: locals_.maximum = usage_of(item).id; break;
        }
    }

    Usage usage_of(const Item& item) const {
        return {item.size == 4 ? uint16_t(item.data >> 16) : globals_.usage_page, uint16_t(item.data)};
    }

    void pop() {
        if (saved_.empty())
            return;
        globals_ = saved_.back();
        saved_.pop_back();
    }

    void add_input(uint32_t flags) {
        const uint32_t start = bits_used_[globals_.report_id];
        const uint64_t end = start + uint64_t{globals_.report_size} * globals_.report_count;
        const bool has_fields = (flags & (CONSTANT | VARIABLE)) == VARIABLE && !locals_.empty();
        const uint32_t count = has_fields ? globals_.report_count : 0;

        cut_short_ = end > UINT32_MAX || result_.fields.size() + count > MAX_FIELDS;
        if (cut_short_)
            return;

        for (uint32_t index = 0; index < count; ++index) {
            const Usage usage = locals_.of_value(index);
            result_.fields.push_back({.bit_offset = start + index * globals_.report_size,
                                      .bit_size = globals_.report_size,
                                      .logical_min = globals_.logical_min,
                                      .logical_max = globals_.logical_max,
                                      .usage_page = usage.page,
                                      .usage = usage.id,
                                      .report_id = globals_.report_id,
                                      .relative = (flags & RELATIVE) != 0});
        }
        bits_used_[globals_.report_id] = end;
    }

    Globals globals_{};
    std::vector<Globals> saved_;
    Locals locals_;
    std::array<uint32_t, 256> bits_used_{}; // by report id
    InputFields result_{};
    bool cut_short_ = false;
};

bool any_field(const Field&) {
    return true;
}

std::optional<Field> first(std::span<const Field> fields, Usage usage, auto&& accept) {
    for (const Field& field : fields) {
        if (field.usage_page == usage.page && field.usage == usage.id && accept(field))
            return field;
    }
    return std::nullopt;
}

} // namespace

std::optional<int64_t> Field::read(base::Bytes report) const {
    if (bit_size < 1 || bit_size > 32)
        return std::nullopt;

    const unsigned shift = bit_offset % 8;
    const base::Bytes bytes = TRY(base::slice(report, bit_offset / 8, base::div_ceil(shift + bit_size, 8)));
    const uint64_t value = base::bits(little_endian(bytes), shift, bit_size);
    return logical_min < 0 && bit_size < 32 ? sign_extend(value, bit_size) : value;
}

InputFields input_fields(base::Bytes descriptor) {
    return Parser{}.parse(descriptor);
}

std::optional<Pointer> pointer(base::Bytes descriptor) {
    const auto [fields, has_report_ids] = input_fields(descriptor);

    // A touchpad offers both; its mouse report is the one that works without further set-up.
    const auto relative_x = first(fields, X, [](const Field& field) { return field.relative; });
    const Field x = relative_x ? *relative_x : TRY(first(fields, X, any_field));
    const auto beside_x = [&](const Field& field) { return field.report_id == x.report_id; };

    Pointer layout{.x = x, .y = TRY(first(fields, Y, beside_x))};
    if (const auto wheel = first(fields, WHEEL, any_field); wheel && beside_x(*wheel))
        layout.wheel = wheel;
    if (has_report_ids)
        layout.report_id = x.report_id;
    for (const Field& field : fields) {
        if (field.usage_page == BUTTON_PAGE && field.usage >= 1 && field.usage <= LAST_BUTTON && beside_x(field))
            layout.buttons.push_back(field);
    }
    return layout;
}

bool self_test() {
    static constexpr uint8_t TABLET[] = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00,       // a pointer
        0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01,       // with three buttons
        0x95, 0x03, 0x75, 0x01, 0x81, 0x02,                               // of one bit each,
        0x95, 0x01, 0x75, 0x05, 0x81, 0x01,                               // five bits of padding,
        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x00, 0x26, 0xFF, 0x7F, // X and Y from 0 to 32767
        0x35, 0x00, 0x46, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02, // in 16 bits, absolute,
        0x05, 0x01, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F,                   // and a wheel from -127 to 127
        0x35, 0x00, 0x45, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06,       // in 8 bits, relative
        0xC0, 0xC0,
    };
    static constexpr uint8_t REPORT[] = {0x01, 0x00, 0x40, 0xFF, 0x7F, 0xFF};

    const auto tablet = pointer(TABLET);
    if (!tablet || !tablet->wheel || tablet->buttons.empty() || tablet->report_id)
        return false;
    return !tablet->x.relative && tablet->x.logical_max == 0x7FFF && tablet->x.read(REPORT) == 0x4000 &&
           tablet->y.read(REPORT) == 0x7FFF && tablet->wheel->read(REPORT) == -1 &&
           tablet->buttons.front().read(REPORT) == 1;
}

} // namespace drivers::usb::hid_report

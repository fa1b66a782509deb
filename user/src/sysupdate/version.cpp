#include "user/src/sysupdate/version.h"

#include "base/calendar.h"
#include "base/number.h"
#include "base/text.h"
#include "user/src/sysupdate/installed.h"

namespace kovra::sysupdate {
namespace {

constexpr std::string_view VERSION_KEY = "version ";
constexpr std::string_view DATE_KEY = "date ";

std::optional<std::vector<uint64_t>> numbers_of(std::string_view version) {
    std::vector<uint64_t> numbers;
    for (const std::string_view piece : base::split(version, ".")) {
        const auto number = piece.starts_with('+') ? std::nullopt : base::parse<uint64_t>(piece);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

bool is_version(std::string_view text) {
    return numbers_of(text).has_value();
}

// "YYYY-MM-DD" of a day that exists, as the midnight that begins it; written this way, dates also sort as text.
std::optional<int64_t> midnight_of(std::string_view date) {
    const auto pieces = base::split(date, "-");
    if (date.size() != 10 || pieces.size() != 3 || pieces[0].size() != 4 || pieces[1].size() != 2 ||
        pieces[2].size() != 2 || std::ranges::any_of(date, [](char c) { return c == '+'; }))
        return std::nullopt;
    const auto year = base::parse<uint16_t>(pieces[0]);
    const auto month = base::parse<uint8_t>(pieces[1]);
    const auto day = base::parse<uint8_t>(pieces[2]);
    if (!year || !month || !day)
        return std::nullopt;

    const base::CivilTime civil{.year = *year, .month = *month, .day = *day, .hour = 0, .minute = 0, .second = 0};
    const int64_t midnight = base::to_unix(civil);
    return base::from_unix(midnight) == civil ? std::optional(midnight) : std::nullopt;
}

void take_higher_version(std::optional<std::string>& highest, std::string_view candidate) {
    if (is_version(candidate) &&
        (!highest || compare_versions(candidate, *highest).value_or(std::strong_ordering::less) > 0))
        highest = std::string(candidate);
}

void take_later_date(std::string& latest, std::string_view candidate) {
    if (midnight_of(candidate) && candidate > latest)
        latest = std::string(candidate);
}

std::optional<Manifest> installed_manifest() {
    const auto bytes = fs::read(INSTALLED_MANIFEST);
    if (!bytes)
        return std::nullopt;
    auto parsed = parse_unverified(*bytes);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
}

std::optional<std::string> value_of(std::string_view text, std::string_view key) {
    for (const std::string_view line : base::lines(text)) {
        if (line.starts_with(key))
            return std::string(base::trim(line.substr(key.size())));
    }
    return std::nullopt;
}

// An offered release that is no dotted version cannot be shown newer.
std::strong_ordering against(const Manifest& manifest, const std::string& highest) {
    return compare_versions(manifest.version, highest).value_or(std::strong_ordering::less);
}

Outcome<> refuse_future(const Manifest& manifest, int64_t midnight) {
    // A clock that cannot be read tells nothing; one that reads the signer's tomorrow may be in another time zone.
    const int64_t now = sys::unix_time();
    if (now > 0 && midnight > now + base::SECONDS_PER_DAY)
        return failure("güncelleme reddedildi: bildirimin tarihi ({}) ileride; sistem saatini denetleyin",
                       manifest.date);
    return {};
}

} // namespace

std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right) {
    auto left_numbers = numbers_of(left);
    auto right_numbers = numbers_of(right);
    if (!left_numbers || !right_numbers)
        return std::nullopt;

    const size_t length = std::max(left_numbers->size(), right_numbers->size());
    left_numbers->resize(length);
    right_numbers->resize(length);
    return *left_numbers <=> *right_numbers;
}

Highest highest_seen() {
    Highest highest;
    if (const auto record = read_text(HIGHEST_RECORD)) {
        take_higher_version(highest.version, value_of(*record, VERSION_KEY).value_or(""));
        take_later_date(highest.date, value_of(*record, DATE_KEY).value_or(""));
    }
    if (const auto installed = installed_manifest()) {
        take_higher_version(highest.version, installed->version);
        take_later_date(highest.date, installed->date);
    }
    take_higher_version(highest.version, read_text(VERSION_RECORD).value_or(""));
    return highest;
}

Outcome<> raise_highest(const Manifest& manifest) {
    Highest highest = highest_seen();
    take_higher_version(highest.version, manifest.version);
    take_later_date(highest.date, manifest.date);

    std::string text;
    if (highest.version)
        base::append(text, "{}{}\n", VERSION_KEY, *highest.version);
    if (!highest.date.empty())
        base::append(text, "{}{}\n", DATE_KEY, highest.date);
    // Replaced in one step, so that a cut never leaves it empty.
    const std::string draft = base::format("{}.new", HIGHEST_RECORD);
    TRY(write(draft, base::as_bytes(text)));
    return about(HIGHEST_RECORD, fs::rename(draft, HIGHEST_RECORD));
}

std::optional<std::string> records_disagree() {
    const auto recorded = read_text(VERSION_RECORD);
    const auto installed = installed_manifest();
    if (!recorded || !installed || compare_versions(*recorded, installed->version) == std::strong_ordering::equal)
        return std::nullopt;
    return base::format("{} {} diyor, kurulu bildirim {}", VERSION_RECORD, *recorded, installed->version);
}

Outcome<> refuse_stale(const Manifest& manifest, Offer offer) {
    const Highest highest = highest_seen();
    if (!highest.version)
        return failure("güncelleme reddedildi: kurulu sürüm bilinmiyor ({} okunamadı ya da bozuk)", VERSION_RECORD);

    const std::strong_ordering order = against(manifest, *highest.version);
    if (offer == Offer::Install ? order <= 0 : order < 0)
        return failure("güncelleme reddedildi: sürüm {} kurulu sürümden ({}) yeni değil", manifest.version,
                       *highest.version);

    const auto midnight = midnight_of(manifest.date);
    if (!midnight)
        return failure("güncelleme reddedildi: bildirimin tarihi yok ya da bozuk ({})", manifest.date);
    if (manifest.date < highest.date)
        return failure("güncelleme reddedildi: bildirimin tarihi ({}) son uygulanandan ({}) eski", manifest.date,
                       highest.date);
    return offer == Offer::Resumed ? Outcome<>() : refuse_future(manifest, *midnight);
}

} // namespace kovra::sysupdate

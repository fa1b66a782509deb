#include "user/src/sysupdate/version.h"

#include "base/number.h"
#include "base/text.h"
#include "user/src/sysupdate/installed.h"

namespace kovra::sysupdate {
namespace {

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

// An offered release that is no dotted version cannot be shown newer.
std::strong_ordering against_installed(const Manifest& manifest, const std::string& installed) {
    return compare_versions(manifest.version, installed).value_or(std::strong_ordering::less);
}

Outcome<> refuse_if(const Manifest& manifest, bool (*refused)(std::strong_ordering)) {
    const auto installed = read_text(VERSION_RECORD);
    if (!installed || !numbers_of(*installed))
        return failure("güncelleme reddedildi: kurulu sürüm bilinmiyor ({} okunamadı ya da bozuk)", VERSION_RECORD);
    if (refused(against_installed(manifest, *installed)))
        return failure("güncelleme reddedildi: sürüm {} kurulu sürümden ({}) yeni değil", manifest.version, *installed);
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

Outcome<> refuse_older(const Manifest& manifest) {
    return refuse_if(manifest, [](std::strong_ordering order) { return order < 0; });
}

Outcome<> refuse_unless_newer(const Manifest& manifest) {
    return refuse_if(manifest, [](std::strong_ordering order) { return order <= 0; });
}

} // namespace kovra::sysupdate

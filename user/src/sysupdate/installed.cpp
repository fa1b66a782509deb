#include "user/src/sysupdate/installed.h"

#include <set>

#include "base/text.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

std::string draft_of(std::string_view record) {
    return base::format("{}.new", record);
}

bool is_in_place(const Entry& entry, const std::set<std::string_view>& installed_lines) {
    const auto stat = fs::stat(entry.path);
    if (!stat || stat->size != entry.size)
        return false;
    if (installed_lines.contains(base::format("file {} {} {}", entry.hash, entry.size, entry.path)))
        return true;

    const auto digest = digest_of(entry.path);
    return digest && entry.has_digest(*digest);
}

} // namespace

Result<crypto::Sha256::Digest> digest_of(std::string_view path) {
    const fs::File file = TRY(fs::File::open(path));
    crypto::Sha256 hash;
    std::vector<uint8_t> chunk(abi::MAX_TRANSFER_BYTES);
    while (const size_t count = TRY(file.read(chunk)))
        hash.update(std::span(chunk).first(count));
    return hash.finish();
}

std::string current_version() {
    return read_text(VERSION_RECORD).value_or("bilinmiyor");
}

Outcome<> prepare_records(const Manifest& manifest) {
    const Outcome<> written = [&]() -> Outcome<> {
        TRY(write(draft_of(INSTALLED_MANIFEST), manifest.bytes));
        TRY(about(draft_of(DRIVERS_RECORD), fs::write(draft_of(DRIVERS_RECORD), drivers_text(manifest.drivers))));
        return about(draft_of(VERSION_RECORD), fs::write(draft_of(VERSION_RECORD), manifest.version + '\n'));
    }();
    if (!written)
        discard_records();
    return written;
}

Outcome<> commit_records() {
    for (const std::string_view record : RECORDS) {
        if (const Outcome<> moved = about(record, fs::rename(draft_of(record), record)); !moved) {
            discard_records();
            return moved;
        }
    }
    return {};
}

void discard_records() {
    for (const std::string_view record : RECORDS)
        discard(draft_of(record));
}

Outcome<> mark_current(const Manifest& manifest) {
    TRY(prepare_records(manifest));
    TRY(commit_records());
    return raise_highest(manifest);
}

std::string drivers_text(std::span<const Driver> drivers) {
    std::string text;
    for (const auto& [name, description] : drivers)
        base::append(text, "{} {}\n", name, description);
    return text;
}

std::vector<const Entry*> changed(std::span<const Entry> entries) {
    const std::string installed = read_text(INSTALLED_MANIFEST).value_or("");
    std::set<std::string_view> installed_lines;
    for (const std::string_view line : base::lines(installed))
        installed_lines.insert(base::trim(line));

    std::vector<const Entry*> stale;
    for (const Entry& entry : entries) {
        if (!is_in_place(entry, installed_lines))
            stale.push_back(&entry);
    }
    return stale;
}

} // namespace kovra::sysupdate

// Sealed backup files: what opens, and every change that must not.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "kernel/rescue/seal.h"

namespace {

using namespace kernel::rescue;

constexpr SealKey KEY{1, 2, 3};
constexpr Nonce NONCE{9, 8, 7};
constexpr std::string_view LABEL = "kovra-backup-20260114-0930/etc/users";

std::vector<uint8_t> sealed_text(std::string_view text, std::string_view label = LABEL, const SealKey& key = KEY) {
    const auto sealed = seal(key, label, NONCE, base::as_bytes(text)).value();
    return {sealed.begin(), sealed.end()};
}

std::optional<std::string> opened(const std::vector<uint8_t>& sealed, std::string_view label = LABEL,
                                  const SealKey& key = KEY) {
    const auto contents = unseal(key, label, sealed);
    return contents ? std::optional{std::string{base::as_text(contents->span())}} : std::nullopt;
}

TEST(Seal, OpensWithItsKeyAndLabelAndHidesTheContents) {
    const std::string text(100, 'p'); // more than three blocks of keystream
    for (const std::string& contents : {std::string{}, std::string{"x"}, text}) {
        const auto sealed = sealed_text(contents);
        EXPECT_EQ(sealed.size(), contents.size() + 36);
        EXPECT_EQ(opened(sealed), contents);
    }
    const auto sealed = sealed_text(text);
    EXPECT_EQ(std::ranges::search(sealed, std::string_view{"pppp"}).size(), 0u);
    EXPECT_NE(sealed_text("same"), sealed_text("same", "kovra-backup-20260114-0930/etc/other"));
}

TEST(Seal, AnyChangeOrAnotherPlaceOrKeyIsRefused) {
    const auto sealed = sealed_text("ayse:1000:1:/home/ayse:hash\n");
    for (size_t index = 0; index < sealed.size(); ++index) {
        auto changed = sealed;
        changed[index] ^= 0x01;
        EXPECT_EQ(opened(changed), std::nullopt) << index;
    }
    for (size_t cut : {size_t{1}, size_t{32}, sealed.size()})
        EXPECT_EQ(opened({sealed.begin(), sealed.end() - cut}), std::nullopt) << cut;

    EXPECT_EQ(opened(sealed, "kovra-backup-20260114-0930/etc/group"), std::nullopt);
    EXPECT_EQ(opened(sealed, "kovra-backup-20250101-0000/etc/users"), std::nullopt);
    EXPECT_EQ(opened(sealed, LABEL, SealKey{1, 2, 4}), std::nullopt);
}

// Older backups were sealed with HMAC-SHA256 alone; their files open as they did, and only with their label.
TEST(Seal, AFileOfAnOlderBackupStillOpens) {
    const auto older = crypto::from_hex("4b565345414c303109080700000000000000000000000000690e10936377da1e603f62688e6585ee2d"
                                        "fc07e007ffb7cde7214b48dc14e5ab9f6e63e13be4c005b1cf8783c1bcd9c4de1712be7d4de0016ec"
                                        "b10bf")
                           .value();
    EXPECT_EQ(opened(older), "ayse:1000:1:/home/ayse:hash\n");
    EXPECT_EQ(opened(older, "kovra-backup-20260114-0931/etc/users"), std::nullopt);
    auto changed = older;
    changed[30] ^= 1;
    EXPECT_EQ(opened(changed), std::nullopt);
}

} // namespace

// Sealed backup files: what opens, and every change that must not.
#include <gtest/gtest.h>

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
        EXPECT_EQ(sealed.size(), contents.size() + 56);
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

} // namespace

#include <gtest/gtest.h>

#include "base/text.h"
#include "user/src/sysupdate/manifest.h"

namespace kovra::sysupdate {
namespace {

Outcome<Manifest> parse(std::string_view text) {
    return parse_unverified(base::as_bytes(text));
}

TEST(Manifest, TakesWhatItKnowsAndPassesOverTheRest) {
    const auto manifest =
        parse(" kovra-system 1 \r\nversion 1\nversion \u00A02.0 \r\nnotes  hızlı\xFF\nnote x\ndate d\n\n"
              "# comment\nFile a 1 /etc/x\n file a 1 /etc/x\ndriver alone \ndriver e1000  Intel kartı\n"
              "file abc +12 /bin/my tool \r\nfile  18446744073709551615 /boot/boot/kovra_os");
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->version, "2.0");
    EXPECT_EQ(manifest->notes, "hızlı\uFFFD");

    ASSERT_EQ(manifest->drivers.size(), 1u);
    EXPECT_EQ(manifest->drivers[0].name + '|' + manifest->drivers[0].description, "e1000|Intel kartı");

    std::string entries;
    for (const auto& [hash, size, path] : manifest->entries)
        base::append(entries, "{}|{}|{}\n", hash, size, path);
    EXPECT_EQ(entries, "abc|12|/bin/my tool\n|18446744073709551615|/boot/boot/kovra_os\n");
}

TEST(Manifest, OneBadLineRefusesItAll) {
    EXPECT_EQ(parse("").error(), "güncelleme bildirimi tanınmıyor");
    EXPECT_EQ(parse("kovra-system 2\nversion 1").error(), "güncelleme bildirimi tanınmıyor");

    constexpr base::TextPair CASES[]{
        {"version", "bildirimde sürüm yok"},
        {"file abc 12", "bozuk satır: file abc 12"},
        {"file abc 12 ", "izin verilmeyen yol: "},
        {"file abc -1 /bin/x", "bozuk boyut: file abc -1 /bin/x"},
        {"file abc 18446744073709551616 /bin/x", "bozuk boyut: file abc 18446744073709551616 /bin/x"},
        {"file abc x /etc/users", "izin verilmeyen yol: /etc/users"},
        {"file abc 1 /bin/../etc/users", "izin verilmeyen yol: /bin/../etc/users"},
        {"file abc 1 /boot/boot/kovra_os.old", "izin verilmeyen yol: /boot/boot/kovra_os.old"},
        {"file abc 1 /BIN/x", "izin verilmeyen yol: /BIN/x"},
        {"file abc 1 /binary", "izin verilmeyen yol: /binary"},
    };
    for (const auto& [line, error] : CASES)
        EXPECT_EQ(parse(base::format("kovra-system 1\nversion 1\n{}\n", line)).error_or("accepted"), error);
}

} // namespace
} // namespace kovra::sysupdate

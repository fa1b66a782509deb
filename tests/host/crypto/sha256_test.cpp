// The expected values come from Python's hashlib.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "crypto/sha256.h"

namespace {

using namespace crypto;
using base::as_bytes;

TEST(Sha256, EveryPaddingLengthAndEverySplit) {
    EXPECT_EQ(to_hex(sha256(as_bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    Sha256 of_all_digests;
    for (size_t length = 0; length < 200; ++length) {
        const std::vector<uint8_t> message(length, 'a');
        of_all_digests.update(sha256(message));

        for (size_t split = 0; split <= length; ++split) {
            Sha256 state;
            state.update(std::span{message}.first(split));
            state.update(std::span{message}.subspan(split));
            ASSERT_EQ(state.finish(), sha256(message));
        }
    }
    EXPECT_EQ(to_hex(of_all_digests.finish()), "752c007f38611cfbf5fa42cb1cea3d8e086491c844d0cc4defd632cb81423506");
}

TEST(Hmac, KeysUpToABlockAreUsedAsTheyAreAndLongerOnesHashed) {
    const auto tag = [](size_t key_length) {
        return to_hex(Hmac{std::vector<uint8_t>(key_length, 'k')}.mac({as_bytes("mes"), {}, as_bytes("sage")}));
    };
    EXPECT_EQ(tag(0), "eb08c1f56d5ddee07f7bdf80468083da06b64cf4fac64fe3a90883df5feacae4");
    EXPECT_EQ(tag(64), "890f3a16e0ca0aaa3bf180f70fa8e3970b3fd6505e98fde157988dcc19d1685c");
    EXPECT_EQ(tag(65), "0c256505306af48015530c139bb7add5ad7a6a9291cd511278a067e765816fbd");
}

TEST(Pbkdf2, AKeyOfMoreThanOneBlock) {
    std::array<uint8_t, 40> key;
    pbkdf2_sha256(as_bytes("parola"), as_bytes("tuz"), 100, key);
    EXPECT_EQ(to_hex(key), "e24963dc3183a977a16bbc9834e17998280a80fbc688eeb2830d0d34397155771e9331d043ba00d3");
}

TEST(Hex, TakesOnlyPairsOfDigits) {
    EXPECT_EQ(from_hex("00fFa5"), (std::vector<uint8_t>{0x00, 0xFF, 0xA5}));
    EXPECT_EQ(from_hex(""), std::vector<uint8_t>{});
    for (const char* text : {"0", "0g", "+1", " 1", "ç"})
        EXPECT_FALSE(from_hex(text)) << text;
}

} // namespace

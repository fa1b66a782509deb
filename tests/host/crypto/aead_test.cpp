// ChaCha20-Poly1305 against RFC 8439's example and against answers that Python's cryptography package gave for lengths
// around the edges of both block sizes.
#include <gtest/gtest.h>

#include "crypto/chacha20_poly1305.h"
#include "crypto/hex.h"

namespace {

using namespace crypto;

std::vector<uint8_t> bytes_of(std::string_view hex) {
    return from_hex(hex).value();
}

template <size_t N>
std::array<uint8_t, N> array_of(std::string_view hex) {
    std::array<uint8_t, N> array;
    std::ranges::copy(bytes_of(hex), array.begin());
    return array;
}

// Sealing gives `expected` (the ciphertext, then the tag); opening it gives the text back, and any changed byte of
// it, of the data or of the nonce is refused.
void check(const AeadKey& key, const AeadNonce& nonce, base::Bytes associated, base::Bytes text,
           std::string_view expected) {
    std::vector<uint8_t> sealed(text.begin(), text.end());
    const AeadTag tag = aead_seal(key, nonce, associated, sealed);
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    ASSERT_EQ(to_hex(sealed), expected);

    const auto open = [&](std::vector<uint8_t> whole, std::vector<uint8_t> data, AeadNonce used) {
        std::vector<uint8_t> body(whole.begin(), whole.end() - 16);
        const bool opened = aead_open(key, used, data, body, std::span{whole}.last(16));
        return opened ? std::optional{body} : std::nullopt;
    };
    const std::vector<uint8_t> data(associated.begin(), associated.end());
    EXPECT_EQ(open(sealed, data, nonce), std::vector<uint8_t>(text.begin(), text.end()));
    for (size_t index = 0; index < sealed.size(); ++index) {
        auto changed = sealed;
        changed[index] ^= 0x80;
        EXPECT_EQ(open(changed, data, nonce), std::nullopt) << index;
    }
    if (!data.empty()) {
        auto changed = data;
        changed.back() ^= 1;
        EXPECT_EQ(open(sealed, changed, nonce), std::nullopt);
    }
    auto other = nonce;
    other[11] ^= 1;
    EXPECT_EQ(open(sealed, data, other), std::nullopt);
}

TEST(Aead, TheExampleOfTheStandard) {
    AeadKey key;
    for (size_t index = 0; index < key.size(); ++index)
        key[index] = uint8_t(0x80 + index);
    const std::string_view text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                                  "future, sunscreen would be it.";
    check(key, array_of<12>("070000004041424344454647"), bytes_of("50515253c0c1c2c3c4c5c6c7"), base::as_bytes(text),
          "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b1a71de0a9e"
          "060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d2"
          "6586cec64b61161ae10b594f09e26a7e902ecbd0600691");
}

TEST(Aead, EveryLengthAroundTheBlocks) {
    const std::pair<size_t, std::string_view> cases[]{
        {0, "3244fb972548aecb49cbb82a42e8b5e8"},
        {1, "b98b1d764b65d11e328d49618a20f3fd56"},
        {15, "b9e405683d7034b3d2fdec46880054efa7d2c5f051afc36b8beb9a4e32322c"},
        {16, "b9e405683d7034b3d2fdec4688005475e8277d96bbd45afd574c8fe78f01d01f"},
        {17, "b9e405683d7034b3d2fdec4688005475a2ae561baea56be10f1c031bb56b495a7f"},
        {63, "b9e405683d7034b3d2fdec4688005475a28a2133f7abacde74aff714960ebde79261bdd1319cf70de0ce964c032aab00e831e2f6"
             "3c6ce9ee028c35393f7a499fa018c13de35a7a338cb07cf23142b7"},
        {64, "b9e405683d7034b3d2fdec4688005475a28a2133f7abacde74aff714960ebde79261bdd1319cf70de0ce964c032aab00e831e2f6"
             "3c6ce9ee028c35393f7a49cc0d7b005743eb304e223cf420e3eb4ef5"},
        {65, "b9e405683d7034b3d2fdec4688005475a28a2133f7abacde74aff714960ebde79261bdd1319cf70de0ce964c032aab00e831e2f6"
             "3c6ce9ee028c35393f7a49cc57f250364762feee71c05def4333fea0fb"},
        {200, "b9e405683d7034b3d2fdec4688005475a28a2133f7abacde74aff714960ebde79261bdd1319cf70de0ce964c032aab00e831e2f"
              "63c6ce9ee028c35393f7a49cc573fcfde5cb3d718187bc44977f57d52e1f90c090b7fc62384bc4b7793375d5b7b6753c41f7b43f"
              "2289f4321e452378aafccaecf1215a546ffe05453f76362a7e369cc0fdf6a8feca3270f941119ffa398aff63e31f0ba485243a10"
              "4e63b3eb2855ce2a08cf1d53bc5313366630f2b0bd0718e944c05e37da3b4c15af1094690d5c851f767cb582be2d3720360218053"
              "b2711dc77577cb0a"},
    };
    AeadKey key;
    for (size_t index = 0; index < key.size(); ++index)
        key[index] = uint8_t((7 * index + 3) % 256);
    const AeadNonce nonce{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (const auto& [length, expected] : cases) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> text(length);
        for (size_t index = 0; index < length; ++index)
            text[index] = uint8_t((index * 13 + 5) % 256);
        std::vector<uint8_t> associated{'l', 'a', 'b', 'e', 'l', '/', uint8_t(length)};
        check(key, nonce, associated, text, expected);
    }
}

// A long text goes in pieces that may be made in any order; the tag is the one Python's cryptography package gives.
TEST(Aead, PiecesInAnyOrderMakeTheSameStream) {
    const AeadKey key{1, 2, 3};
    const AeadNonce nonce{4, 5, 6};
    std::vector<uint8_t> text(5 * 65536 + 100);
    for (size_t index = 0; index < text.size(); ++index)
        text[index] = uint8_t(index * 7);
    const auto backwards = [](uint64_t count, base::FunctionRef<void(uint64_t)> job) {
        for (uint64_t index = count; index-- > 0;)
            job(index);
    };

    auto in_order = text, reversed = text;
    const AeadTag tag = aead_seal(key, nonce, {}, in_order);
    EXPECT_EQ(to_hex(tag), "fedb68a1a5e7b4b037a30e281a4981e5");
    EXPECT_EQ(aead_seal(key, nonce, {}, reversed, backwards), tag);
    EXPECT_EQ(reversed, in_order);
    ASSERT_TRUE(aead_open(key, nonce, {}, reversed, tag, backwards));
    EXPECT_EQ(reversed, text);
}

} // namespace

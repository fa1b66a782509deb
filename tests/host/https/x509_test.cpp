// DER, times and the shipped roots. Chains are in tests/peer/test_chains.py, where certificates can be made.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "user/src/tls/der.h"
#include "user/src/tls/x509.h"
#include "user/src/trust.h"

namespace {

using namespace kovra::tls;

TEST(Der, ReadsLengthsOfUpToFourBytes) {
    const std::pair<std::string_view, std::optional<size_t>> cases[]{
        {"0400", 0},  {"0402aabbcc", 2}, {"048102aabb", 2}, {"048400000001aa", 1},  {"04850000000001aa", {}},
        {"0480", {}}, {"0403aabb", {}},  {"048200", {}},    {"0484ffffffffaa", {}}, {"04", {}},
    };
    for (const auto& [hex, length] : cases) {
        const auto bytes = *crypto::from_hex(hex);
        base::Reader in{bytes};
        const auto element = der::read(in);
        EXPECT_EQ(element.transform([](const der::Element& found) { return found.content.size(); }), length) << hex;
        EXPECT_EQ(in.position(), element ? element->whole.size() : 0) << hex;
    }
}

TEST(Der, ReadsTimes) {
    const std::tuple<uint8_t, std::string_view, std::optional<int64_t>> cases[]{
        {der::GENERALIZED_TIME, "20301231235959Z", 1'924'991'999},
        {der::UTC_TIME, "301231235959+0300", 1'924'991'999},
        {der::UTC_TIME, "500101000000Z", -631'152'000},
        {der::UTC_TIME, "491231235959Z", 2'524'607'999},
        {der::UTC_TIME, "7001010000-1", -1},
        {der::UTC_TIME, "3012312359Z", {}},
        {der::UTC_TIME, "30123123595 Z", {}},
        {der::UTC_TIME, "301231235959\xFF", {}},
        {der::OCTET_STRING, "301231235959Z", {}},
    };
    for (const auto& [tag, text, time] : cases)
        EXPECT_EQ(der::parse_time({tag, base::as_bytes(text)}), time) << text;
}

TEST(Roots, VerifyTheirOwnSignaturesUnlessTheseUseSha1) {
    const auto shipped = x509::ROOTS.subspan(1);
    ASSERT_EQ(shipped.size(), 15);

    for (size_t index = 0; index < shipped.size(); ++index) {
        SCOPED_TRACE(index);
        auto root = x509::Certificate::parse(base::as_bytes(shipped[index]));
        ASSERT_TRUE(root && root->is_ca && root->names.empty());
        if (index == 2 || index == 5) {
            EXPECT_EQ(root->signed_by(*root), std::unexpected(x509::CertError::UnsupportedAlgorithm));
            continue;
        }

        EXPECT_TRUE(root->signed_by(*root));
        root->tbs = root->tbs.subspan(1);
        EXPECT_EQ(root->signed_by(*root), std::unexpected(x509::CertError::BadSignature));
    }
}

} // namespace

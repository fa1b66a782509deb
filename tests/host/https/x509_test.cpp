// DER, times and the shipped roots. Chains are in tests/peer/test_chains.py, where certificates can be made.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "user/src/tls/der.h"
#include "user/src/tls/x509.h"
#include "user/src/trust.h"

namespace {

using namespace kovra::tls;

TEST(Der, ReadsOnlyTheShortestFormOfALength) {
    const std::string long_content = "8180" + std::string(256, 'a');
    const std::pair<std::string, std::optional<size_t>> cases[]{
        {"0400", 0},
        {"0402aabbcc", 2},
        {"04" + long_content, 128},
        {"048102aabb", {}},
        {"04820080" + long_content.substr(4), {}},
        {"048400000001aa", {}},
        {"04850000000001aa", {}},
        {"0480", {}},
        {"0403aabb", {}},
        {"048200", {}},
        {"0484ffffffffaa", {}},
        {"04", {}},
        {"1f0100", {}},
    };
    for (const auto& [hex, length] : cases) {
        const auto bytes = *crypto::from_hex(hex);
        base::Reader in{bytes};
        const auto element = der::read(in);
        EXPECT_EQ(element.transform([](const der::Element& found) { return found.content.size(); }), length) << hex;
        EXPECT_EQ(in.position(), element ? element->whole.size() : 0) << hex;
    }
}

TEST(Der, ReadsTimesOnlyInTheirOneFormWithEveryFieldInRange) {
    const std::tuple<uint8_t, std::string_view, std::optional<int64_t>> cases[]{
        {der::GENERALIZED_TIME, "20301231235959Z", 1'924'991'999},
        {der::UTC_TIME, "301231235959Z", 1'924'991'999},
        {der::UTC_TIME, "500101000000Z", -631'152'000},
        {der::UTC_TIME, "491231235959Z", 2'524'607'999},
        {der::GENERALIZED_TIME, "20240229000000Z", 1'709'164'800},
        {der::UTC_TIME, "301231235959+0300", {}},
        {der::UTC_TIME, "7001010000-1", {}},
        {der::UTC_TIME, "301231235959", {}},
        {der::UTC_TIME, "301231235959z", {}},
        {der::UTC_TIME, "301231235959ZZ", {}},
        {der::GENERALIZED_TIME, "20301231235959.5Z", {}},
        {der::UTC_TIME, "301331235959Z", {}},
        {der::UTC_TIME, "300001235959Z", {}},
        {der::UTC_TIME, "301232235959Z", {}},
        {der::GENERALIZED_TIME, "20230229000000Z", {}},
        {der::GENERALIZED_TIME, "21000229000000Z", {}},
        {der::UTC_TIME, "300431000000Z", {}},
        {der::UTC_TIME, "301231245959Z", {}},
        {der::UTC_TIME, "301231236059Z", {}},
        {der::UTC_TIME, "301231235960Z", {}},
        {der::UTC_TIME, "+01231235959Z", {}},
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
        ASSERT_TRUE(root && root->is_ca && root->alt_names.empty());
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

// The cryptography against the published vectors of NIST and of RFC 4231, and the edges that those leave out.
#include <gtest/gtest.h>
#include <map>
#include <random>

#include "base/text.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/support/files.h"
#include "user/src/tls/aes.h"
#include "user/src/tls/bigint.h"
#include "user/src/tls/curve.h"
#include "user/src/tls/ecdh.h"
#include "user/src/tls/ecdsa.h"
#include "user/src/tls/p256.h"

namespace {

using namespace kovra::tls;
using crypto::to_hex;
using Data = std::vector<uint8_t>;

const std::string VECTORS = "/usr/lib/python3/dist-packages/cryptography_vectors/";
const std::map<std::string, Hash> HASHES{{"256", Hash::Sha256}, {"384", Hash::Sha384}, {"512", Hash::Sha512}};

Data unhex(std::string_view text) {
    return crypto::from_hex(std::string(text.size() % 2, '0') + std::string(text)).value();
}

struct Vector {
    std::string section;
    std::map<std::string, std::string> fields;

    const std::string& text(const std::string& name) const { return fields.at(name); }
    Data bytes(const std::string& name) const { return unhex(text(name)); }
    bool passes() const { return text("Result").starts_with('P'); }

    template <size_t SIZE>
    std::array<uint8_t, SIZE> array(const std::string& name) const {
        return base::Reader{bytes(name)}.array<SIZE>().value();
    }
};

// A vector ends with one of the given lines, and inherits the fields that it does not set from those before it.
std::vector<Vector> read_vectors(const std::string& file, std::initializer_list<std::string_view> last_fields) {
    const Data contents = support::read_file(VECTORS + file);
    std::vector<Vector> vectors;
    Vector current;
    for (const std::string_view line : base::lines(base::as_text(contents))) {
        if (line.starts_with('['))
            current.section = base::trim(line);
        const auto [name, value] = base::split_once(base::trim(line, "[]"), "=").value_or(base::TextPair{line, ""});
        current.fields[std::string(base::trim(name))] = base::trim(value);
        if (std::ranges::contains(last_fields, base::trim(name))) {
            vectors.push_back(current);
            current.fields.erase(std::string(base::trim(name)));
        }
    }
    return vectors;
}

Data point_of(const Vector& vector, const std::string& name) {
    return unhex("04" + vector.text(name + "x") + vector.text(name + "y"));
}

// An INTEGER's content as DER writes a number that is not negative: without needless zeros, and with one where the
// top bit is set.
Data der_integer(base::Bytes number) {
    const base::Bytes digits = bigint::without_leading_zeros(number);
    Data content;
    if (digits.empty() || digits.front() & 0x80)
        content.push_back(0);
    content.append_range(digits);
    return content;
}

// Two numbers as they come, with no DER rule applied.
Data raw_signature(base::Bytes r, base::Bytes s) {
    return base::Writer{}
        .u8(0x30)
        .u8(r.size() + s.size() + 4)
        .u8(2)
        .u8(r.size())
        .put(r)
        .u8(2)
        .u8(s.size())
        .put(s)
        .finish();
}

Data der_signature(base::Bytes r, base::Bytes s) {
    return raw_signature(der_integer(r), der_integer(s));
}

TEST(Vectors, Sha2) {
    size_t checked = 0;
    for (const auto& [bits, hash] : HASHES) {
        for (const char* length : {"ShortMsg.rsp", "LongMsg.rsp"}) {
            for (const Vector& vector : read_vectors("hashes/SHA2/SHA" + bits + length, {"MD"})) {
                const Data message = vector.text("Len") == "0" ? Data{} : vector.bytes("Msg");
                EXPECT_EQ(to_hex(digest(hash, message)), vector.text("MD"));
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 643);
}

TEST(Vectors, Hmac) {
    const auto vectors = read_vectors("HMAC/rfc-4231-sha256.txt", {"MD"});
    for (const Vector& vector : vectors)
        EXPECT_EQ(to_hex(crypto::Hmac{vector.bytes("Key")}.mac({vector.bytes("Msg")})), vector.text("MD"));
    EXPECT_EQ(vectors.size(), 6);
}

// The portable code always, and the instructions where this processor has them.
std::vector<aes::Engine> engines() {
    if (aes::best_engine() == aes::Engine::Portable)
        return {aes::Engine::Portable};
    return {aes::Engine::Portable, aes::Engine::Instructions};
}

TEST(Vectors, Aes128) {
    size_t checked = 0;
    for (const aes::Engine engine : engines()) {
        for (const std::string kind : {"GFSbox", "KeySbox", "VarKey", "VarTxt"}) {
            for (const Vector& vector : read_vectors("ciphers/AES/ECB/ECB" + kind + "128.rsp", {"CIPHERTEXT"})) {
                if (vector.section != "[ENCRYPT]")
                    continue;
                aes::Block block = vector.array<16>("PLAINTEXT");
                aes::Aes128{vector.array<16>("KEY"), engine}.encrypt_block(block);
                EXPECT_EQ(to_hex(block), vector.text("CIPHERTEXT"));
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 284 * engines().size());
}

TEST(Vectors, Gcm) {
    std::map<bool, size_t> checked;
    const auto vectors = read_vectors("ciphers/AES/GCM/gcmDecrypt128.rsp", {"PT", "FAIL"});
    for (const aes::Engine engine : engines()) {
        for (const Vector& vector : vectors) {
            if (vector.text("IVlen") != "96")
                continue;
            const aes::Gcm gcm{vector.array<16>("Key"), engine};
            const bool genuine = !vector.fields.contains("FAIL");
            Data text = vector.bytes("CT");
            EXPECT_EQ(
                to_hex(gcm.tag(vector.array<12>("IV"), vector.bytes("AAD"), text)).starts_with(vector.text("Tag")),
                genuine);

            Data opened = text;
            gcm.ctr(vector.array<12>("IV"), text);
            EXPECT_TRUE(!genuine || text == vector.bytes("PT"));
            // Whole tags only: the vectors also hold shortened ones, which records never carry.
            if (vector.bytes("Tag").size() == aes::BLOCK_SIZE) {
                EXPECT_EQ(gcm.open(vector.array<12>("IV"), vector.bytes("AAD"), opened, vector.bytes("Tag")), genuine);
                EXPECT_EQ(opened, genuine ? vector.bytes("PT") : Data(opened.size()));
            }
            ++checked[genuine];
        }
    }
    EXPECT_GT(checked[true], 1000 * engines().size());
    EXPECT_GT(checked[false], 1000 * engines().size());
}

// The vectors' texts are short; records are up to 16 KiB, and every length from one block to the next.
TEST(Gcm, EnginesAgreeOnEveryLength) {
    if (engines().size() < 2)
        GTEST_SKIP() << "this processor lacks the AES instructions";
    std::mt19937_64 random{7};
    const auto bytes = [&](size_t size) {
        Data data(size);
        std::ranges::generate(data, [&] { return uint8_t(random()); });
        return data;
    };
    for (const size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 100, 127, 128, 129, 255, 383, 16384}) {
        const auto key = base::Reader{bytes(16)}.array<16>().value();
        const auto nonce = base::Reader{bytes(12)}.array<12>().value();
        const Data aad = bytes(13);
        Data portable = bytes(size);
        Data instructions = portable;
        const aes::Gcm slow{key, aes::Engine::Portable};
        const aes::Gcm fast{key, aes::Engine::Instructions};
        slow.ctr(nonce, portable);
        fast.ctr(nonce, instructions);
        EXPECT_EQ(portable, instructions) << size;
        EXPECT_EQ(slow.tag(nonce, aad, portable), fast.tag(nonce, aad, instructions)) << size;

        // Sealing and opening in one pass make what the two steps make, out of place as in place.
        const Data plaintext = bytes(size);
        for (const aes::Gcm* gcm : {&slow, &fast}) {
            Data expected = plaintext;
            gcm->ctr(nonce, expected);
            const aes::Block tag = gcm->tag(nonce, aad, expected);
            Data sealed(size);
            EXPECT_EQ(gcm->seal(nonce, aad, plaintext, sealed), tag) << size;
            EXPECT_EQ(sealed, expected) << size;
            Data in_place = plaintext;
            EXPECT_EQ(gcm->seal(nonce, aad, in_place, in_place), tag) << size;
            EXPECT_EQ(in_place, expected) << size;

            EXPECT_TRUE(gcm->open(nonce, aad, sealed, tag)) << size;
            EXPECT_EQ(sealed, plaintext) << size;
            aes::Block wrong = tag;
            wrong[size % wrong.size()] ^= 1;
            EXPECT_FALSE(gcm->open(nonce, aad, in_place, wrong)) << size;
            EXPECT_EQ(in_place, Data(size)) << size;
        }
    }
}

TEST(Vectors, Ecdsa) {
    size_t checked = 0;
    for (const Vector& vector : read_vectors("asymmetric/ECDSA/FIPS_186-3/SigVer.rsp", {"Result"})) {
        const std::string name = vector.section.substr(1, 5); // "[P-256,SHA-384]"
        const auto hash = HASHES.find(vector.section.substr(11, 3));
        if ((name != "P-256" && name != "P-384") || hash == HASHES.end())
            continue;

        const auto curve = name == "P-256" ? ecdsa::Curve::P256 : ecdsa::Curve::P384;
        const Data signature = der_signature(vector.bytes("R"), vector.bytes("S"));
        const Data message = digest(hash->second, vector.bytes("Msg"));
        EXPECT_EQ(ecdsa::verify(curve, point_of(vector, "Q"), message, signature), vector.passes())
            << vector.section << vector.text("R");
        // The same numbers with their top bit set and no zero before it are negative, whatever they would be unsigned.
        const Data r = vector.bytes("R");
        if (vector.passes() && r.front() & 0x80)
            EXPECT_FALSE(
                ecdsa::verify(curve, point_of(vector, "Q"), message, raw_signature(r, der_integer(vector.bytes("S")))))
                << vector.section << vector.text("R");
        ++checked;
    }
    EXPECT_EQ(checked, 90);
}

TEST(Vectors, Rsa) {
    size_t checked = 0;
    for (const Vector& vector : read_vectors("asymmetric/RSA/FIPS_186-2/SigVer15_186-3.rsp", {"Result"})) {
        const auto hash = HASHES.find(vector.text("SHAAlg").substr(3));
        if (hash == HASHES.end())
            continue;
        const Data sum = digest(hash->second, vector.bytes("Msg"));
        EXPECT_EQ(bigint::rsa_verify(vector.bytes("n"), vector.bytes("e"), hash->second, sum, vector.bytes("S")),
                  vector.passes())
            << vector.section << vector.text("S");
        ++checked;
    }
    EXPECT_EQ(checked, 270);
}

TEST(Vectors, Ecdh) {
    const std::map<std::string, ecdh::Group> groups{{"[EC - SHA256]", ecdh::SECP256R1},
                                                    {"[ED - SHA384]", ecdh::SECP384R1}};
    std::map<uint16_t, size_t> checked;
    const auto file = "asymmetric/ECDH/KASValidityTest_ECCStaticUnified_NOKC_ZZOnly_init.fax";
    for (const Vector& vector : read_vectors(file, {"Result"})) {
        const auto group = groups.find(vector.section);
        if (group == groups.end())
            continue;
        const Data secret = vector.bytes("dsIUT");
        const auto shared = ecdh::shared_secret(group->second, secret, point_of(vector, "QsCAVS"));
        EXPECT_EQ(shared.has_value(), !vector.text("Result").contains("CAVS's Static public key"));
        EXPECT_EQ(shared == vector.bytes("Z") &&
                      base::equal(ecdh::public_key(group->second, secret), point_of(vector, "QsIUT")),
                  vector.passes());
        ++checked[group->second.code];
    }
    EXPECT_EQ(checked, (std::map<uint16_t, size_t>{{ecdh::SECP256R1.code, 30}, {ecdh::SECP384R1.code, 30}}));

    // The agreement by its P-256 names is the same.
    const Vector first = read_vectors(file, {"Result"})[60];
    ASSERT_EQ(first.section, "[EC - SHA256]");
    EXPECT_EQ(p256::shared_secret(first.array<32>("dsIUT"), point_of(first, "QsCAVS")) == first.array<32>("Z"),
              first.passes());
}

TEST(P256, ClampsSecretsAndRefusesMisshapenPoints) {
    p256::Secret one{0x80};
    p256::clamp_secret(one);
    const std::string x{ecdsa::P256.generator_x};
    const std::string y{ecdsa::P256.generator_y};
    EXPECT_EQ(to_hex(p256::public_key(one)), "04" + x + y);

    // (0, sqrt(b)) is on the curve, and the prime is another way to write its x.
    const std::string root_of_b = "66485c780e2f83d72433bd5d84a06bb6541c2af31dae871728bf856a174f93f4";
    EXPECT_TRUE(p256::shared_secret(one, unhex("04" + std::string(64, '0') + root_of_b)));
    for (const std::string& point : {"04" + std::string(ecdsa::P256.prime) + root_of_b, "02" + x, "02" + x + y, x + y,
                                     "04" + x + y + "00", "04" + y + x, std::string()})
        EXPECT_FALSE(p256::shared_secret(one, unhex(point))) << point;
}

// The key agreement's multiplication against the signature check's, which skips what the scalar lets it. 17 and its
// shifts make the sum meet the multiple it adds, which the window has to double instead.
TEST(P256, MultipliesInConstantTimeAsTheDirectWayDoes) {
    using Number = ecdsa::Ring<4>::Number;
    const ecdsa::Group group{ecdsa::P256};
    const auto generator = group.generator();
    const auto order = bigint::from_be<Number>(unhex(ecdsa::P256.order));
    auto below_order = order;
    bigint::sub_in_place(below_order, Number{1});

    std::vector<Number> scalars{{0},
                                {1},
                                {2},
                                {15},
                                {16},
                                {17},
                                {17 << 8},
                                {0, 0, 0, 17ull << 56},
                                order,
                                below_order,
                                {~0ull, ~0ull, ~0ull, ~0ull >> 1}};
    std::mt19937_64 random{3};
    for (int count = 0; count < 16; ++count)
        scalars.push_back({random(), random(), random(), random() >> 1});

    for (const auto& point : {generator, generator.mul({0xC0FFEE})}) {
        for (const Number& scalar : scalars) {
            const auto expected = point.mul(scalar).affine();
            const auto product = point.times_secret(scalar).affine();
            ASSERT_EQ(product.has_value(), expected.has_value()) << &scalar - scalars.data();
            if (expected) {
                EXPECT_EQ(product->x, expected->x);
                EXPECT_EQ(product->y, expected->y);
            }
        }
    }
}

// With the secret 1 and the nonce 1, the key is the generator, r is its x and s is r + digest. Adding the key to the
// generator is then a doubling, which the published vectors never reach.
// As openssl reads them: one SEQUENCE of two positive INTEGERs, each in DER, and nothing more.
TEST(Ecdsa, ReadsOnlyDerAndChecksRanges) {
    const std::string r{ecdsa::P256.generator_x};
    const std::string s = r.substr(0, 62) + "97";
    const std::string order{ecdsa::P256.order};
    const auto accepts = [&](base::Bytes signature) {
        const Data key = unhex("04" + r + std::string(ecdsa::P256.generator_y));
        return ecdsa::verify(ecdsa::Curve::P256, key, unhex(std::string(63, '0') + "1"), signature);
    };
    const std::string sound = "3044"
                              "0220" +
                              r + "0220" + s;

    EXPECT_TRUE(accepts(unhex(sound)));
    EXPECT_TRUE(accepts(der_signature(unhex("0000" + r), unhex("00" + s))));
    for (const std::string& loose : {
             "3045"
             "022100" +
                 r + "0220" + s, // a needless zero before r
             "3046"
             "0220" +
                 r + "0220" + s + "0500", // a NULL after s
             "304d"
             "0220" +
                 r + "0220" + s, // the sequence's length overstated by 9
             "3043"
             "0220" +
                 r + "0220" + s, // and understated
             "308144"
             "0220" +
                 r + "0220" + s, // a length in the long form
             sound + "00",       // a byte after the sequence
             "3045"
             "028120" +
                 r + "0220" + s,
             "3044"
             "0220" +
                 r + "0221" + s,
             "3044"
             "0420" +
                 r + "0220" + s, // r of another type
             "3022"
             "0220" +
                 r, // s missing
         })
        EXPECT_FALSE(accepts(unhex(loose))) << loose;
    for (const auto& [bad_r, bad_s] :
         std::vector<base::TextPair>{{"00", s}, {r, "00"}, {"", ""}, {order, s}, {r, order}})
        EXPECT_FALSE(accepts(der_signature(unhex(bad_r), unhex(bad_s))));
    EXPECT_FALSE(accepts(raw_signature({}, unhex(s))));
    EXPECT_FALSE(accepts(der_signature(unhex("01" + r), unhex(s))));
}

// Powers worked out elsewhere, under moduli of one to five limbs whose highest bit falls anywhere in the top limb: the
// ring's own constants are made from that bit up.
TEST(Rsa, PowersUnderModuliOfEveryWidth) {
    const std::array<std::array<std::string_view, 4>, 8> powers{{
        // value, exponent, modulus, power
        {"00", "618a93", "01", "00"},
        {"01", "3b106a", "03", "01"},
        {"622ff19b46db7607", "da1a47", "8034141bfe61812b", "7df14246bddd646c"},
        {"0004c6aa9390c87c", "c7fd5a", "015cb94bbb9264c3", "01214c67fdb2c142"},
        {"02d6dc3c3bff72b36b", "707c29", "7f981ac33fc75e5da9", "65905e97dba7d5a935"},
        {"2ae1fc8851a264abb921a5c0fadf6031", "41ec62", "ffafd9e4f29d51b1270a1796fc975b27",
         "a58436788a01e17a71b8aaebfa3104c2"},
        {"0096772783c8c8d2761eac708b0f3b5607", "6ebeb5", "02ac7b97a7d2b5f2b00302eb9e4a167395",
         "0179fa29a1a2fab2c7119265e2760518ab"},
        {"036a2e4e255a3355664288d84d299e5e0eb12942d8b60441cbeeac87e345923a6f5567212e9d7aaf", "aaebb7",
         "114f9decdd3868264826c84ed7d8d31dbcd5794337a59c9d1284bbeab99570365c41a47abbc1a579",
         "0752f2180f9898c3d8a00e17abd374e48eb8911e125805bb84344c338a5b52cc8ec23a4a90d4e0cb"},
    }};
    for (const auto& [value, exponent, modulus, power] : powers)
        EXPECT_EQ(bigint::mod_pow(unhex(value), unhex(exponent), unhex(modulus)), unhex(power)) << modulus;
}

// With the exponent 1, the encoded block is its own signature under any modulus above it.
TEST(Rsa, KeepsKeySizesWithinBounds) {
    const auto accepts = [](size_t size, Hash hash, std::string_view exponent = "01", uint8_t lowest_byte = 0xFF) {
        const Data sum = digest(hash, {});
        const std::string info = hash == Hash::Sha256 ? "003031300d060960864801650304020105000420"
                                                      : "003051300d060960864801650304020305000440";
        const std::string padding(2 * (size - sum.size() - 22), 'f');
        Data modulus(size, 0xFF);
        modulus.back() = lowest_byte;
        return bigint::rsa_verify(modulus, unhex(exponent), hash, sum, unhex("0001" + padding + info + to_hex(sum)));
    };

    EXPECT_FALSE(accepts(63, Hash::Sha256));
    EXPECT_TRUE(accepts(64, Hash::Sha256));
    EXPECT_FALSE(accepts(93, Hash::Sha512));
    EXPECT_TRUE(accepts(94, Hash::Sha512));
    EXPECT_TRUE(accepts(2048, Hash::Sha256, "000000000000000000000001"));
    EXPECT_FALSE(accepts(2049, Hash::Sha256));
    EXPECT_FALSE(accepts(64, Hash::Sha256, "01", 0xFE));

    // 2^521 - 1 is prime, so that prime as the exponent is as good as 1, were it not for its length.
    const Data prime = unhex("1" + std::string(130, 'f'));
    const Data sum = digest(Hash::Sha256, {});
    const Data block = unhex("0001" + std::string(24, 'f') + "003031300d060960864801650304020105000420" + to_hex(sum));
    EXPECT_EQ(bigint::mod_pow(block, prime, prime), block);
    EXPECT_TRUE(bigint::rsa_verify(prime, unhex("01"), Hash::Sha256, sum, block));
    EXPECT_FALSE(bigint::rsa_verify(prime, prime, Hash::Sha256, sum, block));
    EXPECT_FALSE(bigint::rsa_verify(prime, unhex("01"), Hash::Sha256, sum, std::span(block).subspan(1)));
    EXPECT_EQ(bigint::mod_pow(prime, unhex("01"), prime), std::nullopt);
}

} // namespace

#include <gtest/gtest.h>
#include <memory>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/try.h"

namespace {

enum class Error { Short, Odd };

constexpr Error convert_error(base::Missing, base::As<Error>) {
    return Error::Short;
}

std::expected<std::unique_ptr<int>, Error> even_word(base::Reader& in) {
    const int word = TRY(in.be<uint16_t>());
    if (word % 2 != 0)
        return std::unexpected(Error::Odd);
    return std::make_unique<int>(word);
}

std::expected<int, Error> sum_of_two(std::vector<uint8_t> bytes) {
    base::Reader in{bytes};
    const auto first = TRY(even_word(in));
    return *first + *TRY(even_word(in));
}

TEST(Try, YieldsValuesAndConvertsFailures) {
    EXPECT_EQ(sum_of_two({1, 0, 0, 2}), 258);
    EXPECT_EQ(sum_of_two({1, 0, 0, 3}).error(), Error::Odd);
    EXPECT_EQ(sum_of_two({1, 0, 0}).error(), Error::Short);
}

TEST(Reader, ReadsWhatTheWriterWroteAndNothingMore) {
    const auto bytes = base::Writer{}.be<uint16_t>(0x0102).le<int32_t>(-2).put("ab").finish();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'}));

    base::Reader in{bytes};
    EXPECT_EQ(in.be<uint16_t>(), 0x0102);
    EXPECT_EQ(in.le<int32_t>(), -2);
    EXPECT_FALSE(in.le<uint32_t>());
    EXPECT_FALSE(in.take(UINT64_MAX));
    EXPECT_EQ(base::as_text(*in.take(2)), "ab");
    EXPECT_FALSE(in.u8());
}

TEST(Buffer, KeepsItsContentsWhenItGrowsOrCannot) {
    auto buffer = *base::Buffer<uint32_t>::copy_of(std::array{7u, 8u});
    ASSERT_TRUE(buffer.append(std::array{9u}));
    EXPECT_FALSE(buffer.resize(UINT64_MAX / 2));
    buffer.truncate(2);
    ASSERT_TRUE(buffer.resize(4));
    EXPECT_EQ(std::vector(buffer.begin(), buffer.end()), (std::vector{7u, 8u, 0u, 0u}));

    // A reader fills the room itself, and the size covers only what it wrote.
    ASSERT_TRUE(buffer.make_room(3));
    EXPECT_GE(buffer.spare().size(), 3u);
    std::ranges::copy(std::array{1u, 2u}, buffer.spare().begin());
    buffer.extend(2);
    EXPECT_EQ(std::vector(buffer.begin(), buffer.end()), (std::vector{7u, 8u, 0u, 0u, 1u, 2u}));
    EXPECT_FALSE(buffer.make_room(UINT64_MAX - 3));
    EXPECT_EQ(buffer.size(), 6u);
}

TEST(Vector, GrowsIntoTheOneAllocationThatMayFailAndKeepsItsItemsWhenItCannot) {
    base::Vector<std::unique_ptr<int>> items;
    items.push_back(std::make_unique<int>(7));
    const int* seven = items[0].get();
    ASSERT_TRUE(base::try_reserve(items, 1000));
    EXPECT_EQ(items.capacity(), 1000u);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].get(), seven); // moved, not made again

    EXPECT_FALSE(base::try_reserve(items, items.max_size() + 1));
    EXPECT_FALSE(base::try_resize(items, UINT64_MAX));
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].get(), seven);

    // Once the storage handed in is taken, the vector grows and is copied as any other.
    base::Vector<uint32_t> pixels{1, 2};
    ASSERT_TRUE(base::try_resize(pixels, 3));
    pixels.push_back(4);
    for (int i = 0; i < 1000; ++i)
        pixels.push_back(5);
    const base::Vector<uint32_t> copy = pixels;
    EXPECT_NE(copy.data(), pixels.data());
    EXPECT_EQ(copy, pixels);
    EXPECT_EQ((std::vector(copy.begin(), copy.begin() + 4)), (std::vector<uint32_t>{1, 2, 0, 4}));
}

} // namespace

// Program headers: one sound file, spoilt a field at a time.
#include <gtest/gtest.h>

#include "kernel/elf_format.h"

namespace {

using namespace kernel::elf;
using enum ImageError;

constexpr uint64_t FILE_SIZE = 0x3000;
constexpr size_t CODE = 64, DATA = 64 + 56; // the two program headers
constexpr size_t FLAGS = 4, OFFSET = 8, ADDRESS = 16, SIZE_IN_FILE = 32, SIZE_IN_MEMORY = 40;

std::vector<uint8_t> sound_head() {
    base::Writer head;
    head.put("\177ELF\2\1\1").zeros(9).le<uint16_t>(2).le<uint16_t>(62).le<uint32_t>(1).le<uint64_t>(0x401010);
    head.le<uint64_t>(CODE).zeros(14).le<uint16_t>(56).le<uint16_t>(2).zeros(6);

    const auto segment = [&](uint32_t flags, uint64_t offset, uint64_t memory_size) {
        head.le<uint32_t>(1).le<uint32_t>(flags).le<uint64_t>(offset).le<uint64_t>(0x400000 + offset).zeros(8);
        head.le<uint64_t>(0x800).le<uint64_t>(memory_size).zeros(8);
    };
    segment(5, 0x1000, 0x800);
    segment(6, 0x2800, 0x5000);
    return head.finish();
}

TEST(ElfFormat, ASoundFile) {
    const auto layout = parse(sound_head(), FILE_SIZE);
    ASSERT_TRUE(layout && layout->segments.size() == 2);
    EXPECT_EQ(layout->segments[0].protection, memory::Protection::Executable);
    EXPECT_EQ(layout->segments[1].protection, memory::Protection::ReadWrite);
    EXPECT_EQ(layout->segments[1].end_page(), 0x408000u);
}

TEST(ElfFormat, SpoiltFiles) {
    struct Case {
        const char* what;
        size_t offset;
        size_t width;
        uint64_t value;
        ImageError error;
    };

    const Case cases[] = {
        {"magic", 1, 1, 'e', NotElf},
        {"32 bits", 4, 1, 1, Unsupported},
        {"position-independent", 16, 2, 3, Unsupported},
        {"another processor", 18, 2, 183, Unsupported},
        {"needs a dynamic linker", DATA, 4, 3, Unsupported},
        {"entry in data", 24, 8, 0x402800, InvalidSegment},
        {"entry in the kernel", 24, 8, 0xFFFF'FFFF'8000'0000, InvalidSegment},
        {"headers beyond the file", 32, 8, UINT64_MAX - 8, InvalidSegment},
        {"writable code", CODE + FLAGS, 4, 7, InvalidSegment},
        {"data on the code's page", DATA + ADDRESS, 8, 0x401800, InvalidSegment},
        {"data at null", DATA + ADDRESS, 8, 0, InvalidSegment},
        {"data in the kernel", DATA + ADDRESS, 8, 0xFFFF'8000'0000'0000, InvalidSegment},
        {"size that wraps", DATA + SIZE_IN_MEMORY, 8, UINT64_MAX - 0x1000, InvalidSegment},
        {"more in the file than in memory", CODE + SIZE_IN_FILE, 8, 0x801, InvalidSegment},
        {"data beyond the file", DATA + OFFSET, 8, 0x2801, InvalidSegment},
        {"huge", DATA + SIZE_IN_MEMORY, 8, MAX_IMAGE_BYTES, TooLarge},
    };

    for (const auto [what, offset, width, value, error] : cases) {
        auto head = sound_head();
        std::memcpy(&head[offset], &value, width);
        EXPECT_EQ(parse(head, FILE_SIZE).transform([](auto) { return 0; }), std::unexpected(error)) << what;
    }
}

TEST(ElfFormat, InterpreterLines) {
    using Words = std::vector<std::string_view>;
    const auto command = [](std::string_view text) { return interpreter_command(base::as_bytes(text)); };

    EXPECT_EQ(command("#! /bin/run\t-v \r\n\xFF"), (Words{"/bin/run", "-v"}));
    EXPECT_EQ(command("#!/bin/run"), Words{"/bin/run"});
    // The longest line is taken whole; a longer one is refused, never run with its end cut off.
    EXPECT_EQ(command("#!/a" + std::string(245, ' ') + "beyond\n"), (Words{"/a", "beyond"}));
    for (const std::string& text :
         std::vector<std::string>{"#!", "#!\n/bin/run", "#!run", "#!/\xFF", "#!/a" + std::string(246, ' ') + "beyond\n",
                                  "#!/a" + std::string(246, ' ') + "beyond", "#!/a" + std::string(250, ' ') + "ş"})
        EXPECT_FALSE(command(text)) << text;
}

} // namespace

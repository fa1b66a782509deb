// The byte reader, the namespace and what happens while a table loads.
#include "tests/host/aml/firmware.h"

namespace {

using aml::Bytes;
using aml::interp::Cursor;
using Loading = Firmware;

TEST(Cursor, ReadsPackageLengths) {
    const std::pair<Bytes, size_t> cases[] = {
        {{0x3F}, 63},
        {{0x4A, 0x01}, 0x1A},
        {{0x7F, 0x01}, 0x1F},
        {{0x80, 0x34, 0x12}, 0x12340},
        {{0xC0, 1, 2, 3}, 0x302010},
    };
    for (const auto& [bytes, length] : cases)
        EXPECT_EQ(Cursor{bytes}.pkg_length_raw().value(), length);

    for (const Bytes& broken : {Bytes{0x00}, Bytes{0x41, 0x00}, Bytes{0x03, 0x00}, Bytes{0x40}})
        EXPECT_FALSE(Cursor{broken}.pkg_end());
}

TEST(Cursor, ReadsNameStrings) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\\0"sv, "\\"},
        {"^^ABCD", "^^ABCD"},
        {"\\.AAAABBBB", "\\AAAA.BBBB"},
        {"/\3AAAABBBBCCCC", "AAAA.BBBB.CCCC"},
        {"/\0"sv, ""},
        {"\xFF\xFF\xFF\xFF", "????"},
        {"^^", "cut"},
        {"/\2AAAABBB", "cut"},
    };
    for (const auto& [bytes, text] : cases) {
        const auto path = Cursor{base::as_bytes(bytes)}.name_string();
        EXPECT_EQ(path ? aml::interp::path_text(*path) : "cut", text);
    }
}

TEST_F(Loading, FirstDefinitionWinsButPlaceholdersGiveWay) {
    load("Name (NUMB, 1)  Scope (\\_SB.DEV0) { Name (KEPT, 3) }");
    load_bytes({0x15, 'F', 'U', 'N', 'C', 8, 1}); // External (FUNC, MethodObj) with one argument
    EXPECT_EQ(run("External (FUNC, MethodObj) Return (FUNC (1))"), R"(NameNotFound("FUNC"))");

    load("Name (NUMB, 2)  Device (\\_SB.DEV0) {}  Method (FUNC, 1) { Return (Arg0) }  Alias (NUMB, SAME)");
    EXPECT_EQ(evaluate("SAME"), "Integer(1)");
    EXPECT_EQ(evaluate("\\_SB.DEV0.KEPT"), "Integer(3)");
    EXPECT_TRUE(machine.names[node("\\_SB.DEV0")].object.is<aml::value::Device>());
    EXPECT_EQ(run("Return (FUNC (4))"), "Integer(4)");
}

TEST_F(Loading, OnlyALoneNameIsSearchedUpward) {
    load("Device (OUTR) { Name (NUMB, 1)  Device (SIDE) { Name (DEEP, 2) }  Device (INNR) {} }");
    const auto resolve = [&](std::string_view path) {
        return machine.names.resolve(node("OUTR.INNR"), aml::NamePath::parse(path).value());
    };
    EXPECT_EQ(resolve("NUMB"), node("OUTR.NUMB"));
    EXPECT_EQ(resolve("^SIDE.DEEP"), node("OUTR.SIDE.DEEP"));
    EXPECT_EQ(resolve("^^^^"), aml::ROOT);
    EXPECT_FALSE(resolve("SIDE.DEEP"));
    EXPECT_FALSE(resolve("^_SB"));
}

TEST_F(Loading, AnErrorCostsOnlyTheRestOfItsScope) {
    load("Device (DEV1) { Name (GOOD, 1)  Fatal (0, 0, 0)  Name (LOST, 1) }  Name (NEXT, 1)");
    EXPECT_TRUE(exists("DEV1.GOOD") && exists("NEXT"));
    EXPECT_FALSE(exists("DEV1.LOST"));
    EXPECT_EQ(support::take_log(), "aml: Fatal(type 0x0, code 0x0, arg 0x0)\n"
                                   "aml: load error in \\DEV1 at +0xe: Fatal; skipping rest of scope\n");
}

// acpiexec keeps the Name after each of these; the one over the limit is lost alone.
TEST_F(Loading, ATermOverALimitCostsOnlyItself) {
    std::string deep = "1";
    for (int level = 0; level < 25; ++level)
        deep = "Package () {" + deep + "}";
    const std::string cases[] = {
        "Name (DEEP, " + deep + ")",
        "Name (BUFF, Buffer (0x200000) {})",
        "Name (MANY, Package (70000) {})",
    };
    for (const std::string& term : cases) {
        load("Device (DEV1) { " + term + "  Name (NEXT, 1) }");
        EXPECT_TRUE(exists("DEV1.NEXT")) << term.substr(0, 40);
        EXPECT_TRUE(support::take_log().contains("skipping the term")) << term.substr(0, 40);
    }

    // A string longer than a value may be, which the compiler does not write; then Package (1) { an opcode that no
    // version knows }.
    aml::Bytes text{0x08, 'T', 'E', 'X', 'T', 0x0D};
    text.insert(text.end(), 0x100001, 'a');
    text.insert(text.end(), {0, 0x08, 'S', 'E', 'E', 'N', 0x01});
    load_bytes(text);
    load_bytes({0x08, 'B', 'A', 'D', '_', 0x12, 0x03, 0x01, 0x02, 0x08, 'N', 'E', 'X', 'T', 0x01});
    EXPECT_TRUE(exists("SEEN") && exists("NEXT"));
    EXPECT_FALSE(exists("TEXT") || exists("BAD_"));
}

TEST_F(Loading, UnresolvedNamesAreZero) {
    load("If (LATE) { Name (THEN, 1) } Else { Name (OTHR, 1) }");
    EXPECT_TRUE(exists("OTHR") && !exists("THEN"));
    EXPECT_EQ(support::take_log(), "aml: unresolved name LATE during load\n");
}

TEST_F(Loading, BreakAndContinueReachTheLoop) {
    load(R"(
        Name (TURN, 0)
        Name (EVEN, 0)
        While (1) { TURN++  If (TURN == 10) { Break }  If (TURN & 1) { Continue }  EVEN++ }
        Break
        Name (NEXT, 1))");
    EXPECT_EQ(evaluate("EVEN"), "Integer(4)");
    EXPECT_TRUE(exists("NEXT"));
    EXPECT_EQ(support::take_log(), "");
}

TEST_F(Loading, MethodLocalObjectsReuseTheirNodes) {
    load("Method (WORK, 0, Serialized) { Name (TEMP, 1)  Device (DEV0) { Name (DEEP, Buffer (64) {}) }  TEMP++  Return "
         "(TEMP) }");
    const size_t attached = machine.names.attached_count();
    evaluate("WORK");
    const size_t nodes = machine.names.size();
    const size_t bytes = aml::value::MemoryCharge::total();

    for (int call = 0; call < 100; ++call)
        ASSERT_EQ(evaluate("WORK"), "Integer(2)");
    EXPECT_FALSE(exists("WORK.TEMP"));
    EXPECT_EQ(machine.names.attached_count(), attached);
    EXPECT_EQ(machine.names.size(), nodes);
    EXPECT_EQ(aml::value::MemoryCharge::total(), bytes);
}

} // namespace

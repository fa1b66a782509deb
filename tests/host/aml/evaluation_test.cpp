// Where this interpreter knowingly departs from the standard, and its errors. What it shares with the standard is
// compared with acpiexec in tests/peer.
#include "aml/debug_text.h"
#include "tests/host/aml/firmware.h"

namespace {

using aml::Value;
using Evaluation = Firmware;

TEST_F(Evaluation, ConvertsInItsOwnWay) {
    expect_results({
        {R"(Return (Concatenate ("A", 255)))", R"(String("AFF"))"},
        {R"(Return (Concatenate ("A", Buffer () {1, 0xAB})))", R"(String("A01AB"))"},
        {"Return (ToHexString (0x1F))", R"(String("1F"))"},
        {R"(Return (ToInteger (" 0x1F ")))", "Integer(31)"},
        {R"(Return (ToInteger ("12abc")))", "Integer(0)"},
        {R"(Return (Buffer () {0x61, 0x62} == "ab"))", "Integer(0)"},
        {R"(Return (Mid (ToString (Buffer () {0xE9, 0x41, 0x42}), 1, 1)))", R"(String("A"))"},
        {"Local0 = ToString (Buffer () {0xE9, 0x41}) Return (SizeOf (Local0))", "Integer(3)"},
        {"Return (Mid (Buffer () {1, 2, 3}, 2, Ones))", "Buffer([3])"},
        {R"(Name (TEXT, "x") TEXT = 0x1FF Return (TEXT))", R"(String("1FF"))"},
        {R"(Name (TEXT, "x") TEXT = Buffer () {1, 2} Return (TEXT))", "Buffer([1, 2])"},
        {"Name (NUMB, 5) NUMB = Package () {1} Return (NUMB)", "Integer(0)"},
        {"Name (BUFF, Buffer (1) {}) CreateWordField (BUFF, 1, TAIL) TAIL = 0x0201 Return (BUFF)", "Buffer([0, 1, 2])"},
        {"Return (Package (3) {1, NONE})", R"(Package([Integer(1), String("NONE"), Uninitialized]))"},
        {"Return (Package () {\\_SB, \\_REV})", "Package([Node(3), Integer(2)])"},
    });
}

TEST_F(Evaluation, SharesObjectsAndReturnsValues) {
    load("Method (POKE, 1) { Arg0 [0] = 9 }  Method (LEAK) { Local0 = 5  Return (RefOf (Local0)) }  Mutex (MUTX, 0)");
    expect_results({
        {"Local0 = Buffer () {1} POKE (Local0) Return (Local0)", "Buffer([9])"},
        {"Local0 = Buffer () {1} POKE (RefOf (Local0)) Return (Local0)", "Buffer([9])"},
        {"Return (LEAK ())", "Integer(5)"},
        {"Noop", "Integer(0)"},
        {"Acquire (MUTX, 0xFFFF) Return (Acquire (MUTX, 0xFFFF))", "Integer(0)"},
        {"Local0 = 0 If (0 && Local0++) {} Return (Local0)", "Integer(1)"},
    });
}

TEST_F(Evaluation, ReferenceToALocalDiesWithItsMethod) {
    load("Name (KEPT, 0)  Method (KEEP) { Local0 = 1  CopyObject (RefOf (Local0), KEPT) }  Method (SETA, 1) { Arg0 = 2 "
         "}");
    constexpr auto DEAD = R"(Type("reference to a finished method's variable"))";
    expect_results({
        {"KEEP () Local0 = 7 Return (DerefOf (KEPT))", DEAD},
        {"Local0 = 7 SETA (KEPT)", DEAD},
    });
    EXPECT_EQ(evaluate("KEPT"), "Reference(Local(0))");
}

TEST_F(Evaluation, BufferFieldWritesThroughAReference) {
    load("Method (FILL, 1) { CreateByteField (Arg0, 1, NEAR)  NEAR = 7  CreateByteField (Arg0, 2, PAST)  PAST = 8 }");
    EXPECT_EQ(run("Local0 = Buffer (2) {} FILL (RefOf (Local0)) Return (Local0)"), "Buffer([0, 7, 8])");
}

TEST_F(Evaluation, ReportsErrors) {
    load(
        R"(Device (DEV0) {}  Name (TEXT, "ab")  Name (LIST, Package () {1})  Name (BUFF, Buffer (1) {})  Name (NUMB, 0))");
    expect_results({
        {"Return (7 / NUMB)", R"(Type("divide by zero"))"},
        {"Return (7 % NUMB)", R"(Type("modulo by zero"))"},
        {"Return (LIST + 1)", R"(Type("expected an integer"))"},
        {"Return (1 == LIST)", R"(Type("bad comparison operand"))"},
        {"Return (SizeOf (NUMB))", R"(Type("SizeOf on a non-sized object"))"},
        {"Return (TEXT [2])", R"(Type("string index out of range"))"},
        {"Return (LIST [1])", R"(Type("package index out of range"))"},
        {"BUFF [1] = 0", R"(Type("buffer index out of range"))"},
        {"Return (NUMB [0])", R"(Type("Index on a non-indexable object"))"},
        {"TEXT [0] = 0", R"(Type("Index store on a non-indexable object"))"},
        {"DEV0 = 1", R"(Type("store to a non-data object"))"},
        {R"(Local0 = "TOOLONG"  Return (DerefOf (Local0)))", R"(Type("bad path"))"},
        {"Store (1, DerefOf (NUMB))", R"(Type("DerefOf target is not a reference"))"},
        {"Return (DerefOf (NUMB))", R"(Type("DerefOf target is not a reference"))"},
        {"Return (DerefOf (BUFF))", R"(Type("DerefOf target is not a reference"))"},
        {"Return (\\_SB.GONE)", R"(NameNotFound("\\_SB_.GONE"))"},
        {"Load (BUFF, Local0)", "UnknownOpcode(23328, 0)"},
        {"Fatal (1, 2, 3)", "Fatal"},
    });
    EXPECT_EQ(evaluate("DEV0"), R"(Type("not a method"))");
    EXPECT_EQ(evaluate("\\ABCDE"), R"(Type("invalid path"))");
    EXPECT_EQ(support::take_log(), "aml: Fatal(type 0x1, code 0x2, arg 0x3)\n");
}

TEST_F(Evaluation, LogsNotifyAndDebug) {
    load("Device (PWRB) {}");
    run("Notify (PWRB, 0x80) Debug = 5");
    EXPECT_EQ(support::take_log(), "aml: Notify(\\PWRB, 0x80)\naml: Debug = Integer(5)\n");
    EXPECT_EQ(machine.notifications, (std::vector{std::pair{node("PWRB"), uint64_t{0x80}}}));
}

TEST(Values, TextReadsAsHexadecimal) {
    const std::pair<std::string_view, std::optional<uint64_t>> cases[] = {
        {" 1F ", 31},
        {"0x1f", 31},
        {"0X", {}},
        {"0xZZ", {}},
        {"12G4", 0x12},
        {"G", 0},
        {"0x+10", 16},
        {"-5", 0},
        {"10000000000000000", 0},
        {"0x10000000000000000", {}},
        {"\u00A01", 1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(aml::value::parse_integer(text), expected) << text;
}

TEST(Values, DebugTextEscapesAndNests) {
    using aml::Target;
    EXPECT_EQ(aml::debug_text(Value::string("a\"\\\n\x01\u0085é")), R"(String("a\"\\\n\u{1}\u{85}é"))");

    const aml::value::BoxedTarget container{Target{Target::Temporary{Value::buffer({1, 255})}}};
    EXPECT_EQ(aml::debug_text(Value::reference({Target::Element{container, 2}})),
              "Reference(Element(Temporary(Buffer([1, 255])), 2))");
}

} // namespace

// No table may hang the kernel or use up its stack or heap.
#include "tests/host/aml/firmware.h"

namespace {

using Limits = Firmware;

constexpr uint64_t SECOND = 1'000'000'000;

TEST_F(Limits, CallsNestFortyEightDeep) {
    load("Method (DOWN, 1) { If (Arg0 == 1) { Return (1) }  Return (DOWN (Arg0 - 1) + 1) }");
    EXPECT_EQ(run("Return (DOWN (47))"), "Integer(47)");
    EXPECT_EQ(run("Return (DOWN (48))"), "TooDeep");
}

TEST_F(Limits, EndlessWorkRunsOutOfTime) {
    load("Method (TREE, 1) { If (Arg0) { TREE (Arg0 - 1)  TREE (Arg0 - 1) } }");
    machine.clock_step_ns = SECOND / 10;
    for (const auto statements : {
             "While (1) { Sleep (5000) }",
             "While (1) { Local0 = 9  While (Local0) { Local0-- } }",
             "TREE (40)",
             "OperationRegion (HUGE, SystemIO, 0, 0)  Field (HUGE, ByteAcc) { WIDE, 0x100000 }  Return (WIDE)",
         }) {
        const uint64_t start = machine.clock_ns;
        EXPECT_EQ(run(statements), "Timeout") << statements;
        EXPECT_LT(machine.clock_ns - start, 13 * SECOND) << statements;
    }
}

TEST_F(Limits, LoopEndsEvenIfTheClockStandsStill) {
    machine.clock_step_ns = 0;
    load("Name (TURN, 0)");
    EXPECT_EQ(run("While (1) { TURN++ }"), "Timeout");
    EXPECT_EQ(evaluate("TURN"), "Integer(2000001)");
}

TEST_F(Limits, LoadGoesOnAfterAnEndlessLoop) {
    load("Scope (_SB) { While (1) { While (1) { Sleep (2000) } } }  Name (NEXT, \"kept\")");
    EXPECT_LT(machine.clock_ns, 13 * SECOND);
    EXPECT_EQ(evaluate("NEXT"), R"(String("kept"))");
}

TEST_F(Limits, SleepAndStallAreCapped) {
    machine.clock_step_ns = 0;
    run("Sleep (5000) Stall (250)");
    EXPECT_EQ(machine.clock_ns, 2 * SECOND + 100'000);
}

TEST_F(Limits, CyclesAndNestingAreTooDeep) {
    load("Method (SELF, 1) { Arg0 = RefOf (Arg0)  Arg0 = 1 }");
    expect_results({
        {"SELF (0)", "TooDeep"},
        {"Local0 = Package (1) {}  Index (Local0, 0, Local0)  Return (DerefOf (Local0))", "TooDeep"},
        {"Local0 = Package (1) {}  While (1) { Local0 [0] = Local0 }", "TooDeep"},
        {"Local0 = Package (1) {}  Local1 = RefOf (Local0)  While (1) { Local1 = Index (DerefOf (Local1), 0) }",
         "TooDeep"},
    });

    // External (LOOP), then an IndexField whose index and data are the field that it declares.
    load_bytes({0x15, 'L', 'O', 'O', 'P', 0,   0, 0x5B, 0x86, 15,  'L', 'O',
                'O',  'P', 'L', 'O', 'O', 'P', 1, 'L',  'O',  'O', 'P', 8});
    EXPECT_EQ(run("Return (LOOP)"), "TooDeep");

    support::take_log();
    load_bytes(aml::Bytes(100'000, 0x92)); // LNot (LNot (LNot (...
    EXPECT_TRUE(support::take_log().contains("TooDeep"));
}

TEST_F(Limits, MemoryIsBounded) {
    load("Name (HUGE, 0xFFFFFFFFFFFF)  Name (BUFF, Buffer (1) {})");
    const size_t before = aml::value::MemoryCharge::total();
    expect_results({
        {"Return (Buffer (HUGE) {})", R"(Type("buffer too large"))"},
        {"Return (Package (HUGE) {})", R"(Type("package too large"))"},
        {R"(Local0 = "ab"  While (1) { Concatenate (Local0, Local0, Local0) })", R"(Type("value too large"))"},
        {"Local0 = Package (200) {}  Local1 = 0  While (1) { Local0 [Local1++] = Local0 }",
         R"(Type("out of AML memory"))"},
        {"CreateField (BUFF, 8, Ones, WIDE)", R"(Type("buffer field out of range"))"},
        {"CreateByteField (BUFF, 0x2000000000000000, AWAY)", R"(Type("buffer field out of range"))"},
        {"OperationRegion (VAST, SystemIO, 0, 0)  Field (VAST, ByteAcc) { WIDE, 0x1000000 }  WIDE = 0",
         R"(Type("field too large"))"},
    });
    EXPECT_EQ(aml::value::MemoryCharge::total(), before);
}

} // namespace

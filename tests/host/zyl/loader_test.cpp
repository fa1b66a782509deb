// The file format, and programs that the compiler would never make.
#include <gtest/gtest.h>
#include <random>
#include <sanitizer/lsan_interface.h>

#include "tests/host/zyl/script.h"
#include "tests/support/files.h"
#include "user/src/zyl/vm/verify.h"

namespace script {
namespace {

using namespace std::string_view_literals;
using code::Ins;
using enum code::Op;

TEST(File, TheSmallestProgramByteForByte) {
    constexpr auto EXPECTED = "#!/bin/kovra-run\nKVR1"
                              "\0\0\0\0"
                              "\3\0\0\0"
                              "\6\0\0\0Option\1\0\2\0\0\0"
                              "\4\0\0\0None\0\0\0\0"
                              "\4\0\0\0Some\1\0\0\0\1\0\0\0"
                              "0"
                              "\6\0\0\0Result\1\0\2\0\0\0"
                              "\2\0\0\0Ok\1\0\0\0\1\0\0\0"
                              "0"
                              "\3\0\0\0Err\1\0\0\0\1\0\0\0"
                              "0"
                              "\10\0\0\0Ordering\1\0\3\0\0\0"
                              "\4\0\0\0Less\0\0\0\0"
                              "\5\0\0\0Equal\0\0\0\0"
                              "\7\0\0\0Greater\0\0\0\0"
                              "\1\0\0\0"
                              "\4\0\0\0main\0\0\0\0\0\0\0\0\2\0\0\0"
                              "\1\0\0\0\0\0\0\0\0\1\0\0\0"
                              "\26\0\0\0\0\0\0\0\0\1\0\0\0"
                              "\0\0\0\0"
                              "\0\0\0\0"sv;
    static_assert(EXPECTED.size() == 237);
    EXPECT_EQ(base::as_text(code::encode(*compiler::compile("fn main() {}"))), EXPECTED);
}

TEST(File, TruncationIsRefusedAndLooseEndsAreNot) {
    auto file =
        code::encode(*compiler::compile(R"(struct S { a: A } impl S { fn f(&self) {} } fn main() { ("é", 1, 2.0); })"));
    for (size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE(code::decode(std::span(file).first(length))) << length;

    constexpr size_t FIRST_TAG = 25;
    file[FIRST_TAG] = 7;
    file[FIRST_TAG + 5] = 0xFF;
    file.push_back(0);
    EXPECT_EQ(code::decode(file)->constants.front(), code::Constant("\uFFFD\uFFFD"));

    code::Program unknown_opcode{.funcs = {{.code = {{code::Op{std::to_underlying(code::Op::KeepType) + 1}}}}}};
    EXPECT_FALSE(code::decode(code::encode(unknown_opcode)));
}

// The comparisons whose calls could be seen follow `main` under a tag of their own, and are read back whole or not at
// all; a file of a program without any ends as it always did.
TEST(File, SeenComparisonsFollowUnderTheirTag) {
    const auto program = *compiler::compile(R"(
        #[derive(PartialEq, Eq, PartialOrd)] struct K(i32);
        impl Ord for K { fn cmp(&self, o: &Self) -> std::cmp::Ordering { println!("x"); self.0.cmp(&o.0) } }
        fn main() {})");
    ASSERT_EQ(program.seen.size(), 1u);
    EXPECT_EQ(program.funcs[program.seen[0].func].name, "K::cmp");
    const auto file = code::encode(program);
    const auto read = code::decode(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->seen.size(), 1u);
    EXPECT_EQ(read->seen[0].why, program.seen[0].why);
    const size_t tag = base::as_text(file).rfind("SEEN");
    for (size_t length = tag + 4; length < file.size(); ++length)
        EXPECT_FALSE(code::decode(std::span(file).first(length))) << length;
    EXPECT_TRUE(code::decode(std::span(file).first(tag))->seen.empty());
}

std::string run_code(std::vector<Ins> instructions, uint32_t nlocals = 1) {
    return run(code::Program{.constants = {int64_t{1}, int64_t{2}, "next", "{} {}"},
                             .funcs = {{.name = "f", .code = std::move(instructions), .nlocals = nlocals}},
                             .types = code::builtin_types()});
}

TEST(Loader, RunsOddButLegalCode) {
    const auto panic = [](std::string_view message) {
        return base::format("'f' içinde panik (0. satır): {}\n[101]", message);
    };
    EXPECT_EQ(run_code({}, 0), "");
    EXPECT_EQ(run_code({{JumpIf, 2}, {Return}}, 0), ""); // a test of nothing, in a function without registers
    EXPECT_EQ(run_code({{Pop}, {Store}, {Dup}, {Swap}, {Nop}, {Release}, {MakeList, 1}, {Print}, {Print}}), "[()]()");
    EXPECT_EQ(run_code({{Const, 0}, {Const, 1}, {Swap}, {MakeTuple, 2}, {Unpack, 3}, {MakeList, 3}, {Print}}),
              "[2, 1, ()]");
    EXPECT_EQ(run_code({{True}, {JumpIf, 99}, {Const}, {Print}}), "");

    // Paths that meet with stacks of different depths; what is missing below reads as unit.
    EXPECT_EQ(run_code({{True}, {JumpIf, 3}, {Unit}, {Return}}), "");
    EXPECT_EQ(run_code({{Const, 0}, {True}, {JumpIf, 4}, {Const, 1}, {Print}, {Print}, {Print}}), "1()()");
    EXPECT_EQ(run_code({{Const, 0}, {False}, {JumpIf, 4}, {Const, 1}, {Print}, {Print}, {Print}}), "21()");
    EXPECT_EQ(run_code({{False}, {JumpIfNot, 4}, {Const, 0}, {Const, 1}, {MakeList, 2}, {Print}}),
              panic("bozuk bayt kodu (yığın boşaldı)"));
    // A loop that comes round with one value more than it started with, which its first instruction drops.
    EXPECT_EQ(run_code({{Const, 1},
                        {Store, 0},
                        {Pop},
                        {Load, 0},
                        {Const, 0},
                        {Binary, 1},
                        {Dup},
                        {Store, 0},
                        {Dup},
                        {Const, 0},
                        {Binary, 10},
                        {JumpIf, 2},
                        {Print}}),
              "0");
    EXPECT_EQ(run_code({{Const}, {IterNext, 3}, {Print}, {True}, {False}, {Binary, 17}, {Print}}), "true");
    EXPECT_EQ(
        run_code({{Const, 2}, {IterStart}, {Dup}, {CallMethod, 2}, {Print}, {IterStart}, {CallMethod, 2}, {Print}}),
        "Some('n')Some('e')");
    EXPECT_EQ(run_code({{Const}, {Call, 0, 2}}), panic("bozuk bayt kodu (yığın boşaldı)"));
    EXPECT_EQ(run_code({{Const}, {Format, 3, 1}}), panic("biçim için yeterli argüman yok"));
    EXPECT_EQ(run_code({{Panic, 0}}), panic(""));
}

TEST(Loader, RefusesWhatCouldReachOutsideATable) {
    const Ins cases[] = {{Const, 4},          {Load, 1},     {BoxLocal, 1},      {Call, 1},
                         {MakeClosure, 1},    {Binary, 18},  {Binary, 0, 2},     {GetField, 4},
                         {MakeStruct, 0},     {MakeEnum, 3}, {MakeEnum, 0, 256}, {MakeEnum, 0, 2 << 8},
                         {Unpack, UINT32_MAX}};
    for (const Ins& ins : cases)
        EXPECT_EQ(run_code({ins}), "refused") << static_cast<int>(ins.op);

    EXPECT_EQ(run_code({}, UINT32_MAX), "refused");
    EXPECT_EQ(run_code({{Unit}, {Jump, 0}}), "refused");
    EXPECT_EQ(run(code::Program{.funcs = {{}}}), "refused");
    EXPECT_EQ(run(code::Program{.funcs = {{}}, .types = code::builtin_types(), .main = 1}), "refused");
    EXPECT_EQ(run(code::Program{.funcs = {{}}, .types = code::builtin_types(), .methods = {{"T", "m", 1}}}), "refused");
}

// Puts a check of the recorder's clock at the start of each function and in front of each backward jump.
void limit_steps(code::Program& program) {
    const auto constant = [&](code::Constant value) {
        program.constants.push_back(value);
        return static_cast<uint32_t>(program.constants.size() - 1);
    };
    const uint32_t clock = constant("kovra::uptime_ms");
    const uint32_t limit = constant(int64_t{400});

    for (code::Func& func : program.funcs) {
        std::vector<Ins> checked;
        std::vector<uint32_t> moved_to;
        for (uint32_t at = 0; const Ins& ins : func.code) {
            moved_to.push_back(checked.size());
            if (at == 0 || (vm::jumps(ins.op) && ins.a <= at)) {
                // Once the time is up, the division is by zero.
                checked.insert(checked.end(),
                               {{Const, limit}, {CallBuiltin, clock}, {Const, limit}, {Binary, 1}, {Binary, 3}, {Pop}});
            }
            checked.push_back(ins);
            ++at;
        }
        for (Ins& ins : checked) {
            if (vm::jumps(ins.op))
                ins.a = ins.a < moved_to.size() ? moved_to[ins.a] : UINT32_MAX;
        }
        func.code = std::move(checked);
    }
}

TEST(Loader, DamagedProgramsAreRefusedOrRunSafely) {
    const __lsan::ScopedDisabler cycles_are_not_collected;
    std::mt19937 random(1);
    size_t ran = 0;
    for (const std::string_view name : {"calculator", "collections", "control_flow", "ownership", "text"}) {
        const auto source = support::read_file(base::format("tests/scripts/{}.rs", name));
        const code::Program sound = *compiler::compile(base::as_text(source));
        for (int round = 0; round < 150; ++round) {
            code::Program damaged = sound;
            auto& instructions = damaged.funcs[random() % 2 ? damaged.main : random() % damaged.funcs.size()].code;
            Ins& victim = instructions[random() % instructions.size()];
            switch (random() % 4) {
            case 0: victim.op = static_cast<code::Op>(random() % 48); break;
            case 1: victim.a += random() % 7 - 3; break;
            case 2: victim.b ^= 1 + random() % 3; break;
            default: victim = instructions[random() % instructions.size()];
            }
            limit_steps(damaged);
            ran += run(std::move(damaged)) != "refused";
        }
    }
    EXPECT_GT(ran, 300u);
}

} // namespace
} // namespace script

// The `.kovra` file: a header, then constants, types, functions and methods as counted lists, then the index of main,
// then, where there are any, the comparisons whose calls could be seen, after a tag of their own: a file written
// before they were listed ends without them, and what follows a file is still ignored.
#include "user/src/zyl/code.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "base/scope.h"
#include "base/try.h"
#include "base/utf8.h"

namespace kovra::zyl::code {
namespace {

// An integer type by its name: its bits (0 for a `usize` or an `isize`, whose width is the machine's) and sign.
struct IntegerName {
    int bits;
    bool is_signed;
};
std::optional<IntegerName> integer_named(std::string_view name) {
    constexpr std::pair<std::string_view, IntegerName> TYPES[] = {
        {"i8", {8, true}},     {"i16", {16, true}},  {"i32", {32, true}},    {"i64", {64, true}},
        {"i128", {128, true}}, {"isize", {0, true}}, {"u8", {8, false}},     {"u16", {16, false}},
        {"u32", {32, false}},  {"u64", {64, false}}, {"u128", {128, false}}, {"usize", {0, false}}};
    const auto* found = std::ranges::find(TYPES, name, &std::pair<std::string_view, IntegerName>::first);
    return found == std::end(TYPES) ? std::nullopt : std::optional(found->second);
}

bool integer_holds(IntegerName from, IntegerName to) {
    if (from.bits == 0)
        return false;
    // Every machine's `usize` holds a `u16`, and its `isize` an `i16` or a `u8`.
    if (to.bits == 0)
        return to.is_signed ? from.bits <= (from.is_signed ? 16 : 8) : !from.is_signed && from.bits <= 16;
    if (from.is_signed)
        return to.is_signed && to.bits >= from.bits;
    return to.is_signed ? to.bits > from.bits : to.bits >= from.bits;
}

// Its first line lets the file be started like any other program.
constexpr std::string_view HEADER = "#!/bin/kovra-run\nKVR1";

constexpr std::string_view SEEN_TAG = "SEEN";

constexpr uint8_t INT_TAG = 0;
constexpr uint8_t FLOAT_TAG = 1;
constexpr uint8_t STR_TAG = 2;

class Wr : public base::Writer {
public:
    void put_program(const Program& program) {
        put(HEADER);
        list(program.constants);
        list(program.types);
        list(program.funcs);
        list(program.methods);
        le<uint32_t>(program.main);
        if (!program.seen.empty()) {
            put(SEEN_TAG);
            list(program.seen);
        }
    }

private:
    template <typename Record>
    void list(const std::vector<Record>& records) {
        le<uint32_t>(records.size());
        for (const Record& each : records)
            record(each);
    }

    void record(const std::string& text) { le<uint32_t>(text.size()).put(text); }

    void record(const Constant& constant) {
        std::visit(base::Overloaded{
                       [&](int64_t integer) { u8(INT_TAG).le<int64_t>(integer); },
                       [&](double real) { u8(FLOAT_TAG).le<uint64_t>(std::bit_cast<uint64_t>(real)); },
                       [&](const std::string& text) {
                           u8(STR_TAG);
                           record(text);
                       },
                   },
                   constant);
    }

    void record(const Variant& variant) {
        record(variant.name);
        list(variant.fields);
    }

    void record(const TypeDef& type) {
        record(type.name);
        u8(type.is_enum).u8(type.copy);
        if (type.is_enum)
            list(type.variants);
        else
            list(type.fields);
    }

    void record(const Func& func) {
        record(func.name);
        le<uint32_t>(func.arity).le<uint32_t>(func.nlocals).le<uint32_t>(func.code.size());
        for (size_t index = 0; const Ins& ins : func.code) {
            u8(static_cast<uint8_t>(ins.op)).le<uint32_t>(ins.a).le<uint32_t>(ins.b);
            le<uint32_t>(index < func.lines.size() ? func.lines[index++] : 0);
        }
    }

    void record(const Method& method) {
        record(method.type);
        record(method.method);
        le<uint32_t>(method.func);
    }

    void record(const SeenComparison& seen) {
        le<uint32_t>(seen.func);
        record(seen.why);
    }
};

class Rd : public base::Reader {
public:
    using Reader::Reader;

    std::optional<Program> program() {
        if (base::as_text(TRY(take(HEADER.size()))) != HEADER)
            return std::nullopt;

        Program program;
        program.constants = TRY(list(&Rd::constant));
        program.types = TRY(list(&Rd::type));
        program.funcs = TRY(list(&Rd::func));
        program.methods = TRY(list(&Rd::method));
        program.main = TRY(u32());
        if (base::as_text(rest()).starts_with(SEEN_TAG)) {
            TRY(take(SEEN_TAG.size()));
            program.seen = TRY(list(&Rd::seen_comparison));
        }
        return program;
    }

private:
    std::optional<uint32_t> u32() { return le<uint32_t>(); }
    std::optional<std::string> str() { return base::utf8::lossy(TRY(take(TRY(u32())))); }

    // The count is not trusted: the list grows only by records that are really there.
    template <typename Record>
    std::optional<std::vector<Record>> list(std::optional<Record> (Rd::*read_record)()) {
        std::vector<Record> records;
        for (uint32_t left = TRY(u32()); left > 0; --left)
            records.push_back(TRY((this->*read_record)()));
        return records;
    }

    std::optional<Constant> constant() {
        switch (TRY(u8())) {
        case INT_TAG: return le<int64_t>();
        case FLOAT_TAG: return std::bit_cast<double>(TRY(le<uint64_t>()));
        default: return str();
        }
    }

    std::optional<Variant> variant() {
        Variant variant{TRY(str())};
        variant.fields = TRY(list(&Rd::str));
        return variant;
    }

    std::optional<TypeDef> type() {
        TypeDef type{TRY(str())};
        type.is_enum = TRY(u8()) != 0;
        type.copy = TRY(u8()) != 0;
        if (type.is_enum)
            type.variants = TRY(list(&Rd::variant));
        else
            type.fields = TRY(list(&Rd::str));
        return type;
    }

    std::optional<Func> func() {
        Func func{TRY(str())};
        func.arity = TRY(u32());
        func.nlocals = TRY(u32());
        for (uint32_t left = TRY(u32()); left > 0; --left) {
            const auto op = static_cast<Op>(TRY(u8()));
            if (op > Op::KeepType)
                return std::nullopt;
            func.code.push_back({op, TRY(u32()), TRY(u32())});
            func.lines.push_back(TRY(u32()));
        }
        return func;
    }

    std::optional<Method> method() {
        Method entry{TRY(str())};
        entry.method = TRY(str());
        entry.func = TRY(u32());
        return entry;
    }

    std::optional<SeenComparison> seen_comparison() {
        SeenComparison seen{TRY(u32())};
        seen.why = TRY(str());
        return seen;
    }
};

} // namespace

StackEffect stack_effect(const Ins& ins) {
    using enum Op;
    switch (ins.op) {
    case Const:
    case Unit:
    case True:
    case False:
    case Load:
    case LoadCell:
    case LoadRef: return {.pushes = 1};
    case Store:
    case StoreCell:
    case Pop:
    case JumpIfNot:
    case JumpIf:
    case Return:
    case Print: return {.single_pops = 1};
    case StoreRef:
    case SetField: return {.single_pops = 2};
    case SetIndex: return {.single_pops = 3};
    case Deref:
    case Neg:
    case Not:
    case GetField:
    case IterStart:
    case IterNext:
    case IsVariant:
    case Cast:
    case KeepType:
    case Try: return {.single_pops = 1, .pushes = 1};
    case Binary:
    case Index:
    case Repeat: return {.single_pops = 2, .pushes = 1};
    case Unpack: return {.single_pops = 1, .pushes = ins.a};
    case MakeRange:
        return {.single_pops = uint32_t(std::popcount(ins.a & (RANGE_HAS_START | RANGE_HAS_END))), .pushes = 1};
    case Call:
    case CallBuiltin:
    case MakeStruct:
    case Format:
    case MakeClosure: return {.group_pops = ins.b, .pushes = 1};
    case MakeList:
    case MakeTuple: return {.group_pops = ins.a, .pushes = 1};
    case MakeEnum: return {.group_pops = ins.packed_field_count(), .pushes = 1};
    case CallValue: return {.single_pops = 1, .group_pops = ins.a, .pushes = 1};
    case CallMethod: return {.single_pops = 1, .group_pops = ins.b, .pushes = 1};
    case Dup: return {.pushes = 1};
    case BoxLocal:
    case Jump:
    case Panic:
    case Nop:
    case Swap:
    case Release: break;
    }
    return {};
}

std::vector<TypeDef> builtin_types() {
    return {
        {.name = "Option", .is_enum = true, .variants = {{"None", {}}, {"Some", {"0"}}}},
        {.name = "Result", .is_enum = true, .variants = {{"Ok", {"0"}}, {"Err", {"0"}}}},
        {.name = "Ordering", .is_enum = true, .variants = {{"Less", {}}, {"Equal", {}}, {"Greater", {}}}},
    };
}

std::vector<uint8_t> encode(const Program& program) {
    Wr out;
    out.put_program(program);
    return out.finish();
}

std::optional<Program> decode(base::Bytes file) {
    return Rd(file).program();
}

bool library_converts_into(std::string_view to) {
    return integer_named(to) || to == "f32" || to == "f64" || to == "char" || to == "bool" || to == TEXT_KIND ||
           to == "str";
}

LibraryFrom library_from(std::string_view from, std::string_view to) {
    if (from == "str")
        from = TEXT_KIND;
    if (to == "str") // a text lent as it is
        return from == TEXT_KIND ? LibraryFrom::Converts : LibraryFrom::Refused;
    if (!library_converts_into(to))
        return LibraryFrom::Other;
    if (from == to)
        return LibraryFrom::Converts;
    const auto integer = integer_named(to);
    const auto source = integer_named(from);
    bool converts = false;
    if (integer)
        converts = source ? integer_holds(*source, *integer)
                          : from == "bool" || (from == "char" && integer->bits >= 32 && !integer->is_signed);
    else if (to == "f32" || to == "f64")
        converts = source ? source->bits != 0 && source->bits <= (to == "f64" ? 32 : 16)
                          : from == "bool" || (from == "f32" && to == "f64");
    else if (to == "char")
        converts = from == "u8";
    else if (to == TEXT_KIND)
        converts = from == "char";
    return converts ? LibraryFrom::Converts : LibraryFrom::Refused;
}

} // namespace kovra::zyl::code

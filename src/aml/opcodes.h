// The opcodes of the AML grammar (ACPI specification, "AML Byte Stream Byte Values").
#pragma once

#include <cstddef>
#include <cstdint>

namespace aml::interp {

// Two-byte opcodes carry their 0x5B prefix in the high byte.
enum class Op : uint16_t {
    Zero = 0x00,
    One = 0x01,
    Alias = 0x06,
    Name = 0x08,
    BytePrefix = 0x0A,
    WordPrefix = 0x0B,
    DWordPrefix = 0x0C,
    StringPrefix = 0x0D,
    QWordPrefix = 0x0E,
    Scope = 0x10,
    Buffer = 0x11,
    Package = 0x12,
    VarPackage = 0x13,
    Method = 0x14,
    External = 0x15,
    ExtendedPrefix = 0x5B,
    Local0 = 0x60,
    Local7 = 0x67,
    Arg0 = 0x68,
    Arg6 = 0x6E,
    Store = 0x70,
    RefOf = 0x71,
    Add = 0x72,
    Concatenate = 0x73,
    Subtract = 0x74,
    Increment = 0x75,
    Decrement = 0x76,
    Multiply = 0x77,
    Divide = 0x78,
    ShiftLeft = 0x79,
    ShiftRight = 0x7A,
    And = 0x7B,
    Nand = 0x7C,
    Or = 0x7D,
    Nor = 0x7E,
    Xor = 0x7F,
    Not = 0x80,
    FindSetLeftBit = 0x81,
    FindSetRightBit = 0x82,
    DerefOf = 0x83,
    ConcatenateResTemplate = 0x84,
    Mod = 0x85,
    Notify = 0x86,
    SizeOf = 0x87,
    Index = 0x88,
    Match = 0x89,
    CreateDWordField = 0x8A,
    CreateWordField = 0x8B,
    CreateByteField = 0x8C,
    CreateBitField = 0x8D,
    ObjectType = 0x8E,
    CreateQWordField = 0x8F,
    LAnd = 0x90,
    LOr = 0x91,
    LNot = 0x92,
    LEqual = 0x93,
    LGreater = 0x94,
    LLess = 0x95,
    ToBuffer = 0x96,
    ToDecimalString = 0x97,
    ToHexString = 0x98,
    ToInteger = 0x99,
    ToString = 0x9C,
    CopyObject = 0x9D,
    Mid = 0x9E,
    Continue = 0x9F,
    If = 0xA0,
    Else = 0xA1,
    While = 0xA2,
    Noop = 0xA3,
    Return = 0xA4,
    Break = 0xA5,
    BreakPoint = 0xCC,
    Ones = 0xFF,

    Mutex = 0x5B01,
    Event = 0x5B02,
    CondRefOf = 0x5B12,
    CreateField = 0x5B13,
    Stall = 0x5B21,
    Sleep = 0x5B22,
    Acquire = 0x5B23,
    Signal = 0x5B24,
    Wait = 0x5B25,
    Reset = 0x5B26,
    Release = 0x5B27,
    FromBCD = 0x5B28,
    ToBCD = 0x5B29,
    Revision = 0x5B30,
    Debug = 0x5B31,
    Fatal = 0x5B32,
    Timer = 0x5B33,
    OperationRegion = 0x5B80,
    Field = 0x5B81,
    Device = 0x5B82,
    Processor = 0x5B83,
    PowerResource = 0x5B84,
    ThermalZone = 0x5B85,
    IndexField = 0x5B86,
    BankField = 0x5B87,
    DataTableRegion = 0x5B88,
};

constexpr uint8_t NULL_NAME = 0x00;
constexpr uint8_t DUAL_NAME_PREFIX = 0x2E;
constexpr uint8_t MULTI_NAME_PREFIX = 0x2F;
constexpr uint8_t ROOT_PREFIX = '\\';
constexpr uint8_t PARENT_PREFIX = '^';

constexpr bool is_extended(Op op) {
    return op > Op::Ones;
}

constexpr bool is_local(Op op) {
    return op >= Op::Local0 && op <= Op::Local7;
}

constexpr bool is_arg(Op op) {
    return op >= Op::Arg0 && op <= Op::Arg6;
}

// The N of LocalN or ArgN.
constexpr uint8_t slot_number(Op op) {
    return static_cast<uint16_t>(op) & 7;
}

// Whether the term that this opcode starts is bounded by the package length that follows the opcode.
constexpr bool opens_package(Op op) {
    switch (op) {
    case Op::Scope: case Op::Buffer: case Op::Package: case Op::VarPackage: case Op::Method: case Op::If:
    case Op::Else: case Op::While: case Op::Field: case Op::Device: case Op::Processor: case Op::PowerResource:
    case Op::ThermalZone: case Op::IndexField: case Op::BankField:
        return true;
    default:
        return false;
    }
}

// Whether this is no opcode but the first byte of a name string.
constexpr bool starts_name(Op op) {
    const auto byte = static_cast<uint16_t>(op);
    return (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ROOT_PREFIX || byte == PARENT_PREFIX ||
           byte == DUAL_NAME_PREFIX || byte == MULTI_NAME_PREFIX;
}

} // namespace aml::interp

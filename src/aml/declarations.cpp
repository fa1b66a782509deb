// The statements that put named objects into the namespace, while a table loads or inside a method.
#include "aml/operands.h"
#include "base/try.h"

namespace aml::interp {
namespace {

using value::Object;

constexpr uint8_t METHOD_ARG_COUNT = 0x07;

// The flags byte of a field list, and the first bytes of its entries that are not named fields.
constexpr uint8_t ACCESS_TYPE = 0x0F;
constexpr int UPDATE_RULE_SHIFT = 5;
constexpr uint8_t UPDATE_RULE = 0x03;
constexpr Op RESERVED_FIELD{0x00};
constexpr Op ACCESS_FIELD{0x01};
constexpr Op CONNECT_FIELD{0x02};
constexpr Op EXTENDED_ACCESS_FIELD{0x03};

// Operands that follow a name and that the kernel has no use for.
constexpr size_t SYNC_FLAGS_BYTES = 1;
constexpr size_t PROCESSOR_BLOCK_BYTES = 6;
constexpr size_t POWER_LEVEL_AND_ORDER_BYTES = 3;
constexpr int DATA_TABLE_SELECTORS = 3;

Result<Flow> declare(Operands& in, const NamePath& path, Object object) {
    const auto created = in.interpreter.create(in.frame, path, std::move(object));
    // Every operand has been read: while a table loads, a name whose scope no table defines costs only this term.
    if (!created && !in.frame.in_method && created.error().kind == AmlError::Kind::NameNotFound) {
        in.interpreter.skip_term(in.frame, in.start, created.error());
        return Flow::Next;
    }
    if (!created)
        return std::unexpected(created.error());
    return Flow::Next;
}

Result<Flow> declare_alias(Operands& in) {
    const NamePath source = TRY(in.name());
    const NamePath path = TRY(in.name());
    const auto node = in.interpreter.names.resolve(in.frame.scope, source);
    return node ? declare(in, path, {value::Alias{*node}}) : Flow::Next;
}

Result<Flow> declare_name(Operands& in) {
    const NamePath path = TRY(in.name());
    Value value = TRY(in.any());
    return declare(in, path, {value::Name{std::move(value)}});
}

Result<Flow> declare_method(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NamePath path = TRY(in.name());
    const uint8_t arg_count = TRY(in.cursor.byte()) & METHOD_ARG_COUNT;
    const auto body = TRY(in.cursor.take_until(end));
    return declare(in, path, {value::Method{body, arg_count}});
}

Result<Flow> declare_external(Operands& in) {
    const NamePath path = TRY(in.name());
    const bool is_method = TRY(in.cursor.byte()) == value::METHOD_TYPE_CODE;
    const uint8_t arg_count = TRY(in.cursor.byte());

    const Namespace& names = in.interpreter.names;
    if (!names.resolve_parent(in.frame.scope, path) || names.resolve(in.frame.scope, path))
        return Flow::Next;
    return declare(in, path, {value::External{is_method ? arg_count : uint8_t{0}}});
}

template <class Kind, size_t UNUSED_BYTES>
Result<Flow> declare_stateless(Operands& in) {
    const NamePath path = TRY(in.name());
    TRY(in.cursor.uint(UNUSED_BYTES));
    return declare(in, path, {Kind{}});
}

Result<Flow> open_scope(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NamePath path = TRY(in.name());
    auto node = in.interpreter.names.resolve(in.frame.scope, path);
    if (!node)
        node = TRY(in.interpreter.create(in.frame, path, {value::Scope{}}));
    return in.interpreter.exec_body(in.frame, in.cursor, *node, end);
}

// Device, Processor, PowerResource and ThermalZone.
template <class Kind, size_t UNUSED_BYTES>
Result<Flow> declare_with_body(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NamePath path = TRY(in.name());
    TRY(in.cursor.uint(UNUSED_BYTES));
    const NodeIndex node = TRY(in.interpreter.create(in.frame, path, {Kind{}}));
    return in.interpreter.exec_body(in.frame, in.cursor, node, end);
}

Result<Flow> declare_buffer_field(Operands& in, Target buffer, uint64_t bit_offset, uint64_t bit_length) {
    constexpr uint64_t MAX_BITS = limits::VALUE_BYTES * 8;
    const NamePath path = TRY(in.name());
    if (bit_length > MAX_BITS || bit_offset > MAX_BITS - bit_length)
        return type_error("buffer field out of range");
    return declare(in, path, {value::BufferField{std::move(buffer), bit_offset, bit_length}});
}

template <uint64_t BITS>
Result<Flow> create_fixed_field(Operands& in) {
    Target buffer = TRY(in.container());
    const uint64_t index = TRY(in.integer());
    // Only CreateBitField counts in bits. Clamping keeps a wild index out of range instead of letting it wrap.
    const uint64_t bit_offset = BITS == 1 ? index : std::min<uint64_t>(index, limits::VALUE_BYTES) * 8;
    return declare_buffer_field(in, std::move(buffer), bit_offset, BITS);
}

Result<Flow> create_field(Operands& in) {
    Target buffer = TRY(in.container());
    const uint64_t bit_offset = TRY(in.integer());
    const uint64_t bit_length = TRY(in.integer());
    return declare_buffer_field(in, std::move(buffer), bit_offset, bit_length);
}

Result<Flow> declare_region(Operands& in) {
    const NamePath path = TRY(in.name());
    const uint8_t space_id = TRY(in.cursor.byte());
    const uint64_t offset = TRY(in.integer());
    const uint64_t length = TRY(in.integer());
    return declare(in, path, {value::OperationRegion{.offset = offset, .length = length, .space_id = space_id}});
}

Result<Flow> declare_data_table_region(Operands& in) {
    const NamePath path = TRY(in.name());
    for (int selector = 0; selector < DATA_TABLE_SELECTORS; ++selector)
        TRY(in.any());
    return declare(in, path, {value::Name{}});
}

uint8_t access_bytes_of(uint8_t flags) {
    // AnyAcc, ByteAcc, WordAcc, DWordAcc, QWordAcc. BufferAcc and the reserved types go byte by byte.
    constexpr uint8_t WIDTHS[] = {1, 1, 2, 4, 8};
    const size_t access_type = flags & ACCESS_TYPE;
    return access_type < std::size(WIDTHS) ? WIDTHS[access_type] : 1;
}

Result<void> skip_connection(Operands& in) {
    if (Op{TRY(in.cursor.peek())} == Op::Buffer)
        TRY(in.any());
    else
        TRY(in.name());
    return {};
}

// Reads the flags byte and declares a FieldUnit for each named entry up to `end`.
Result<Flow> field_list(Operands& in, size_t end, value::FieldKind kind) {
    Cursor& cursor = in.cursor;
    const uint8_t flags = TRY(cursor.byte());
    value::FieldUnit field{
        .kind = kind,
        .bit_offset = 0,
        .bit_length = 0,
        .access_bytes = access_bytes_of(flags),
        .update_rule = static_cast<value::UpdateRule>(flags >> UPDATE_RULE_SHIFT & UPDATE_RULE),
    };

    while (cursor.pos < end) {
        if (cursor.accept(RESERVED_FIELD)) {
            field.bit_offset += TRY(cursor.pkg_length_raw());
        } else if (cursor.accept(ACCESS_FIELD)) {
            field.access_bytes = access_bytes_of(TRY(cursor.byte()));
            TRY(cursor.byte()); // attribute
        } else if (cursor.accept(EXTENDED_ACCESS_FIELD)) {
            field.access_bytes = access_bytes_of(TRY(cursor.byte()));
            TRY(cursor.uint(2)); // attribute and length
        } else if (cursor.accept(CONNECT_FIELD)) {
            TRY(skip_connection(in));
        } else {
            const NamePath path{.segments = {TRY(cursor.name_seg())}};
            field.bit_length = TRY(cursor.pkg_length_raw());
            TRY(declare(in, path, {field}));
            field.bit_offset += field.bit_length;
        }
    }
    cursor.pos = end;
    return Flow::Next;
}

Result<NodeIndex> existing_node(Operands& in) {
    return in.interpreter.resolve(in.frame, TRY(in.name()));
}

Result<Flow> declare_fields(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NodeIndex region = TRY(existing_node(in));
    return field_list(in, end, value::Field{region});
}

Result<Flow> declare_index_fields(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NodeIndex index = TRY(existing_node(in));
    const NodeIndex data = TRY(existing_node(in));
    return field_list(in, end, value::IndexField{index, data});
}

Result<Flow> declare_bank_fields(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const NodeIndex region = TRY(existing_node(in));
    const NodeIndex bank = TRY(existing_node(in));
    const uint64_t bank_value = TRY(in.integer());
    return field_list(in, end, value::BankField{region, bank, bank_value});
}

} // namespace

constinit const OpcodeTable<Flow> DECLARATIONS{
    {Op::Alias, declare_alias},
    {Op::Name, declare_name},
    {Op::Method, declare_method},
    {Op::External, declare_external},
    {Op::Mutex, declare_stateless<value::Mutex, SYNC_FLAGS_BYTES>},
    {Op::Event, declare_stateless<value::Event, 0>},

    {Op::Scope, open_scope},
    {Op::Device, declare_with_body<value::Device, 0>},
    {Op::Processor, declare_with_body<value::Processor, PROCESSOR_BLOCK_BYTES>},
    {Op::PowerResource, declare_with_body<value::PowerResource, POWER_LEVEL_AND_ORDER_BYTES>},
    {Op::ThermalZone, declare_with_body<value::ThermalZone, 0>},

    {Op::CreateBitField, create_fixed_field<1>},
    {Op::CreateByteField, create_fixed_field<8>},
    {Op::CreateWordField, create_fixed_field<16>},
    {Op::CreateDWordField, create_fixed_field<32>},
    {Op::CreateQWordField, create_fixed_field<64>},
    {Op::CreateField, create_field},

    {Op::OperationRegion, declare_region},
    {Op::DataTableRegion, declare_data_table_region},
    {Op::Field, declare_fields},
    {Op::IndexField, declare_index_fields},
    {Op::BankField, declare_bank_fields},
};

Result<NodeIndex> Interpreter::create(Frame& frame, const NamePath& path, Object object) {
    const auto placement = names.resolve_parent(frame.scope, path);
    if (!placement)
        return name_not_found(path_text(path));
    if (names.size() >= limits::NODES)
        return type_error("namespace full");

    const bool is_method_local = frame.in_method && !names.child(placement->parent, placement->name);
    const NodeIndex node = names.add(placement->parent, placement->name, std::move(object));
    if (is_method_local)
        frame.created.push_back(node);
    return node;
}

} // namespace aml::interp

// Making and freeing cells, and the storage of lists.
#include "user/src/zyl/vm/value.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "user/src/zyl/vm/table.h"

namespace kovra::zyl::vm {
namespace {

#if defined(__has_feature) && __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// A script makes and drops small cells all the time (an Option, a pair, a node of a tree, a short string), so a freed
// one waits among those of its size for the next, up to a bound for each size. They are kept in a stack of pointers
// rather than linked through themselves, so that taking one reads nothing from a cell that may have left the cache.
// The machine has one thread. Under the address sanitizer every cell goes back at once, so that a use after free is
// still caught.
class Recycler {
public:
    void* take(size_t bytes) {
        const size_t size = size_class(bytes);
        if (size >= SIZES)
            return ::operator new(bytes);
        if (std::vector<void*>& kept = kept_[size]; !kept.empty()) {
            void* block = kept.back();
            kept.pop_back();
            return block;
        }
        return ::operator new(class_bytes(size));
    }

    void give(void* block, size_t bytes) {
        const size_t size = size_class(bytes);
        if (size >= SIZES)
            return ::operator delete(block, bytes);
        if (kept_[size].size() < MAX_KEPT)
            return kept_[size].push_back(block);
        ::operator delete(block, class_bytes(size));
    }

    static constexpr size_t LARGEST = 96; // bytes: a record of five fields

private:
    // Sizes go up by the word, not by 16: a pair asks for 40 bytes rather than 48, which a heap that adds a word of its
    // own and rounds to 16 serves from 48 rather than 64, so a long list of pairs (or of Options, or of tree nodes)
    // takes a quarter less memory and the processor's caches hold more of it.
    static constexpr size_t GRAIN = 8;
    static constexpr size_t SIZES = LARGEST / GRAIN;
    static constexpr size_t MAX_KEPT = SANITIZED ? 0 : 1 << 16;

    static constexpr size_t size_class(size_t bytes) { return (bytes - 1) / GRAIN; }
    static constexpr size_t class_bytes(size_t size) { return (size + 1) * GRAIN; }

    std::array<std::vector<void*>, SIZES> kept_{};
};

[[clang::no_destroy]] constinit Recycler recycler;

// Sets of sets, and maps as values of maps, make and drop many; their cells are recycled as records are.
static_assert(sizeof(CellOf<Table>) <= Recycler::LARGEST);

template <typename Content>
Cell* new_cell(Content content) {
    return new (recycler.take(sizeof(CellOf<Content>))) CellOf<Content>{{}, std::move(content)};
}

template <typename Content>
void delete_cell(Cell* cell) {
    auto* kept = static_cast<CellOf<Content>*>(cell);
    std::destroy_at(kept);
    recycler.give(kept, sizeof(CellOf<Content>));
}

size_t record_bytes(size_t field_count) {
    return sizeof(RecordCell) + field_count * sizeof(V);
}

void delete_record(RecordCell* record) {
    std::ranges::destroy(record->fields());
    recycler.give(record, record_bytes(record->count));
}

// Whether the cell of a value of this kind is a `RecordCell`.
bool is_record(V::Kind kind) {
    switch (kind) {
    case V::List:
    case V::Map:
    case V::Ref:
    case V::Range:
    case V::Iterator:
    case V::Int:
    case V::Str: return false;
    default: return true;
    }
}

void destroy(V::Kind kind, Cell* cell) {
    switch (kind) {
    case V::List: return delete_cell<Items>(cell);
    case V::Map: return delete_cell<Table>(cell);
    case V::Ref: return delete_cell<V>(cell);
    case V::Range: return delete_cell<Bounds>(cell);
    case V::Iterator: return delete_cell<Cursor>(cell);
    case V::Int: return delete_cell<WideBits>(cell);
    default: return delete_record(static_cast<RecordCell*>(cell));
    }
}

V wrapped(uint32_t type, uint32_t variant, V payload) {
    V wrapper = V::record({V::Enum, type, variant}, 1);
    wrapper.fields()[0] = std::move(payload);
    return wrapper;
}

} // namespace

V::V(std::string&& text) : V(Str, new_cell(std::move(text))) {}
V::V(std::string_view text) : V(Str, new_cell(std::string(text))) {}
V::V(Items items) : V(List, new_cell(std::move(items))) {}
V::V(std::vector<V> elements) : V(Items(std::move(elements))) {}
V::V(Bounds range) : V(Range, new_cell(range)) {}

V V::wide_integer(Wide bits, IntType type) {
    const auto value = static_cast<unsigned __int128>(bits);
    return V(Shape(Int, std::to_underlying(type)),
             new_cell(WideBits{static_cast<uint64_t>(value), static_cast<uint64_t>(value >> 64)}));
}

V V::record(Shape shape, size_t field_count) {
    if (field_count == 0)
        return V(shape, nullptr);

    auto* record = new (recycler.take(record_bytes(field_count))) RecordCell{{}, static_cast<uint32_t>(field_count)};
    std::ranges::uninitialized_default_construct(record->fields());
    return V(shape, record);
}

// Enumerate and zip make one for each element.
V V::pair(V first, V second) {
    auto* record = new (recycler.take(record_bytes(2))) RecordCell{{}, 2};
    std::construct_at(&record->fields()[0], std::move(first));
    std::construct_at(&record->fields()[1], std::move(second));
    return V(Tuple, record);
}

V V::entry(V map, V key) {
    V entry = pair(std::move(map), std::move(key));
    entry.shape_ = Shape(Entry).with(Shape::IN_CELL);
    return entry;
}

V V::map(bool is_set, bool in_key_order) {
    return V(Shape(Map).with(Shape::IS_SET, is_set), new_cell(in_key_order ? Table::in_key_order() : Table()));
}

V V::reference(V content, Holder holder) {
    return V(Shape(Ref, 0, std::to_underlying(holder)), new_cell(std::move(content)));
}

V V::iterator(Items snapshot) {
    const uint64_t count = snapshot.size();
    return V(Iterator, new_cell(Cursor{std::move(snapshot), count, count}));
}

V V::iterator(Bounds range) {
    const uint64_t count = range.length();
    return V(Iterator, new_cell(Cursor{{}, static_cast<uint64_t>(range.start) + count, count, range}));
}

V V::iterator(StagePointer stage) {
    return V(Shape(Iterator, 0, 1), new_cell(Cursor{.end = 0, .left = 0, .stage = std::move(stage)}));
}

std::optional<V> V::lend(bool exclusive) const {
    int32_t& borrows = cell<CellOf<V>>().borrows;
    if (exclusive ? borrows != 0 : borrows < 0 || borrows == INT32_MAX)
        return std::nullopt;
    borrows = exclusive ? -1 : borrows + 1;
    V guard(Shape(Ref, 0, std::to_underlying(exclusive ? Holder::MutGuard : Holder::Guard)), new_cell(as_borrow()));
    guard.cell<CellOf<V>>().borrows = 1;
    return guard;
}

V V::handed_over() const {
    if (!is(Ref) || !is_guard(holder()))
        return *this;
    int32_t& ends_borrow = cell<CellOf<V>>().borrows;
    V guard(shape_, new_cell(V(content())));
    guard.cell<CellOf<V>>().borrows = std::exchange(ends_borrow, 0);
    return guard;
}

// Through `Some(Some(…))` too, as deep as the type nests. One of a `Copy` record, tuple or array is marked so itself
// (`holds_copy_value`).
bool V::holds_plain_value() const {
    const V* level = this;
    while (level->fields().size() == 1) {
        if (!level->is_enum(code::OPTION) && !level->is_enum(code::RESULT))
            return false;
        level = &level->fields()[0];
        const Shape shape = level->shape();
        if (!shape.has(Shape::IN_CELL) || level->kind() == Str || level->kind() == Int)
            return true;
        if (level->kind() != Enum)
            return false;
    }
    return false;
}

bool V::is_lent_exclusively() const {
    return cell<CellOf<V>>().borrows < 0;
}

// `x = &mut x` would make a loop of references that `deref` could never leave; the cell already holds that value.
void V::set_content(V content) const {
    if (is_guard(holder()))
        return place().set_content(std::move(content));
    for (const V* link = &content; link->is(Ref); link = &link->content()) {
        if (link->payload_ == payload_)
            return;
    }
    cell<CellOf<V>>().content = std::move(content);
}

// Freeing a cell frees what it holds. Below some depth that is put off, so a long chain needs no deep recursion.
void V::free(Shape shape, Cell* cell) {
    constexpr size_t MAX_DEPTH = 32;
    static size_t depth = 0;
    [[clang::no_destroy]] static constinit std::vector<std::pair<Kind, Cell*>> postponed;

    Kind kind = shape.kind();
    // A record of one field (`Some(…)`, a node of a chain) that holds the last handle of another cell goes first,
    // and the loop frees that cell in its place: a chain of them costs no call for each link.
    while (is_record(kind) && static_cast<RecordCell*>(cell)->count == 1) {
        auto* record = static_cast<RecordCell*>(cell);
        const Shape next_shape = record->fields()[0].shape_;
        auto* next_cell = std::bit_cast<Cell*>(record->fields()[0].payload_);
        recycler.give(record, record_bytes(1)); // what the field held is the loop's now
        if (!next_shape.has(Shape::IN_CELL) || --next_cell->handles != 0)
            return;
        shape = next_shape;
        kind = shape.kind();
        cell = next_cell;
    }
    // The borrow ends with its guard's last handle, at once, even where freeing what it holds is put off.
    if (const auto* guard = static_cast<CellOf<V>*>(cell);
        kind == Ref && is_guard(static_cast<Holder>(shape.variant())) && guard->borrows != 0) {
        int32_t& borrows = guard->content.cell<CellOf<V>>().borrows;
        borrows = static_cast<Holder>(shape.variant()) == Holder::MutGuard ? 0 : borrows - 1;
    }
    if (kind == Str)
        return delete_cell<std::string>(cell);
    if (depth == MAX_DEPTH)
        return postponed.push_back({kind, cell});

    ++depth;
    destroy(kind, cell);
    while (depth == 1 && !postponed.empty()) {
        const auto [next_kind, next_cell] = postponed.back();
        postponed.pop_back();
        destroy(next_kind, next_cell);
    }
    --depth;
}

Items::Items(const Items& other)
    : storage_(other.storage_), front_(other.front_), first_(other.first_), size_(other.size_) {
    if (storage_)
        ++storage_->owners;
}

Items& Items::operator=(Items other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(front_, other.front_);
    std::swap(first_, other.first_);
    std::swap(size_, other.size_);
    std::swap(room_, other.room_);
    return *this;
}

Items::Storage* Items::new_storage(std::vector<V> values) {
    return new (recycler.take(sizeof(Storage))) Storage{std::move(values)};
}

Items::~Items() {
    if (storage_ && --storage_->owners == 0) {
        std::destroy_at(storage_);
        recycler.give(storage_, sizeof(Storage));
    }
}

// Moves to storage of its own that has `gap` unused places in front.
void Items::rebuild(size_t gap) {
    std::vector<V> values;
    values.reserve(gap + size());
    values.resize(gap);
    values.append_range(view());
    const size_t room = room_;
    *this = Items(std::move(values));
    room_ = room;
    front_ = gap;
    refresh();
}

void Items::insert(size_t index, V value) {
    std::vector<V>& values = own();
    if (index > 0) {
        values.insert(values.begin() + front_ + index, std::move(value));
    } else {
        if (front_ == 0)
            rebuild(size() / 2 + 1);
        storage_->values[--front_] = std::move(value);
    }
    refresh();
    if (size_ > room_)
        room_ = UNKNOWN_ROOM;
}

V Items::remove(size_t index) {
    if (index > 0) {
        V removed = std::move(edit()[index]);
        storage_->values.erase(storage_->values.begin() + front_ + index);
        refresh();
        return removed;
    }

    // Taking the first element leaves a snapshot's storage alone, so `v.iter().next()` copies nothing.
    V first = storage_->owners > 1 ? V(*begin()) : std::move(edit().front());
    ++front_;
    refresh();
    constexpr size_t SMALL_GAP = 16;
    if (front_ > size() + SMALL_GAP)
        rebuild(0);
    return first;
}

void Items::truncate(size_t count) {
    if (count == 0) {
        const size_t room = room_;
        *this = {};
        room_ = room;
    } else if (count < size()) {
        std::vector<V>& values = own();
        values.resize(front_ + count);
        refresh();
    }
}

std::unexpected<Trap> panic(std::string_view message) {
    return std::unexpected(Trap{V(message)});
}

V some(V value) {
    return wrapped(code::OPTION, code::SOME, std::move(value));
}

V none() {
    return V::record({V::Enum, code::OPTION, code::NONE}, 0);
}

V ok(V value) {
    return wrapped(code::RESULT, code::OK, std::move(value));
}

V err(V value) {
    return wrapped(code::RESULT, code::ERR, std::move(value));
}

V ordering(Order order) {
    return V::record({V::Enum, code::ORDERING, static_cast<uint32_t>(order)}, 0);
}

} // namespace kovra::zyl::vm

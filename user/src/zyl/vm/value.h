// The values of a running script. Numbers sit in the value itself, but for an i128 or u128 past 64 bits; everything
// else lives in a counted cell that all copies of the value share. Cycles are not collected, and there is only one
// thread.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "user/src/zyl/code.h"

namespace kovra::zyl::vm {

class Items;
class Table;
struct Bounds;
struct Cursor;
class Stage;

// Frees an adapter of a lazy iterator, which is defined where the adapters are.
struct StageDeleter {
    void operator()(Stage* stage) const;
};
using StagePointer = std::unique_ptr<Stage, StageDeleter>;

// The most elements that a list holds, and the most bytes of a string, however they grow.
constexpr size_t MAX_ELEMENTS = 50'000'000;
constexpr size_t MAX_TEXT_BYTES = size_t{1} << 30;

struct Cell {
    uint32_t handles = 1;
};

// The Rust type of an integer. `Inferred` is that of a literal that nothing has named: it acts as an i64, and takes the
// type of any other integer that it meets. An i64 and an isize behave as it does but meet only their own type. An i128
// or u128 that fits 64 bits lies in the value as the other types do; a larger one in a cell of its own.
// The three that work out as an i64 come first, numbered so that the types of two of them that may meet, or-ed, are
// the type of their result, and those of an i64 and an isize are 3, as is any other type or-ed with anything (see
// `V::Shape::joined_i64`).
enum class IntType : uint8_t { Inferred, I64, Isize, I8, I16, I32, I128, U8, U16, U32, U64, U128, Usize };

using Wide = __int128;

// The Rust type of a float. `Inferred` is that of a literal that nothing has named: it acts as an f64, and takes the
// type of any other float that it meets. An f32 holds the double that is exactly its value.
enum class FloatType : uint8_t { Inferred, F64, F32 };

// Whether the 64 bits of an integer of this type are unsigned.
constexpr bool is_unsigned_wide(IntType type) {
    return type >= IntType::U64;
}

class [[clang::trivial_abi]] V {
public:
    enum Kind : uint8_t {
        Unit,
        Int,
        Float,
        Bool,
        Char,
        Str,
        List,
        Tuple,
        Struct,
        Enum,
        Map,
        Ref,
        Range,
        Fn,
        Iterator,
        Stdin,
        Entry,
        Duration, // the payload is a count of nanoseconds
        Instant,  // nanoseconds since the host's clock began
    };

    // All of a value but its payload, in one word, so that one comparison tells "an Int" or "a `Some`".
    class Shape {
    public:
        constexpr Shape(Kind kind = Unit) : bits_(kind) {}

        // For a Fn, `type` is the index of the function.
        constexpr Shape(Kind kind, uint32_t type, uint32_t variant = 0)
            : bits_(kind | uint64_t{variant} << VARIANT_SHIFT | uint64_t{type} << TYPE_SHIFT) {}

        enum Flag : uint8_t {
            IS_SET = 1 << 5,  // a Map that is a set
            IS_COPY = 1 << 6, // a plain read makes a deep copy
            IN_CELL = 1 << 7, // the payload is a handle
        };

        constexpr Kind kind() const { return static_cast<Kind>(bits_ & KIND_MASK); }
        // Kind, flags and variant: all but the type, which for an Int is its integer type.
        constexpr uint32_t untyped() const { return static_cast<uint32_t>(bits_); }
        constexpr uint32_t type() const { return bits_ >> TYPE_SHIFT; }
        constexpr uint32_t variant() const { return static_cast<uint32_t>(bits_) >> VARIANT_SHIFT; }
        constexpr bool has(Flag flag) const { return bits_ & flag; }
        constexpr bool operator==(const Shape&) const = default;

        constexpr Shape with(Flag flag, bool wanted = true) const {
            Shape flagged = *this;
            flagged.bits_ |= wanted ? flag : 0;
            return flagged;
        }

        // Whether kind, type and variant agree.
        constexpr bool matches(Shape other) const { return ((bits_ ^ other.bits_) & ~FLAG_MASK) == 0; }

        // Of two plain Ints that work out as i64s and may meet in one operation (untyped ones, or an i64 or an isize
        // beside an untyped one or one of its own type): the type of the result, which is below 3. Anything else
        // gives 3 or more, so that one comparison tells the inner loop's commonest case.
        static constexpr uint64_t joined_i64(Shape left, Shape right) {
            // Less Int, a shape's low half is 0 only for a plain Int, and what is left is its type.
            return std::rotr((left.bits_ - Int) | (right.bits_ - Int), TYPE_SHIFT);
        }
        static constexpr uint64_t JOINED_I64_END = 3;
        // The shape of an Int that two of those give, when `joined_i64` is below its end: an untyped one's or-ed
        // with any is the other, as are two of one type.
        static constexpr Shape joined_int(Shape left, Shape right) {
            Shape joined;
            joined.bits_ = left.bits_ | right.bits_;
            return joined;
        }
        // Whether what `joined_i64` gave is of two plain Ints, of any types.
        static constexpr bool both_ints(uint64_t joined) { return joined >> TYPE_SHIFT == 0; }

    private:
        static constexpr uint64_t KIND_MASK = 0x1F;
        static constexpr uint64_t FLAG_MASK = 0xE0;
        static constexpr int VARIANT_SHIFT = 8;
        static constexpr int TYPE_SHIFT = 32;

        uint64_t bits_;
    };

    constexpr V() = default;
    template <std::integral Integer>
    explicit V(Integer integer) : shape_(Int), payload_(integer) {}
    // The 64 bits of an integer of the type; those of an unsigned one are read as unsigned.
    V(uint64_t bits, IntType type) : shape_(Int, std::to_underlying(type)), payload_(bits) {}
    // The same, for an Int's shape.
    static V int_of_shape(uint64_t bits, Shape shape) {
        V integer;
        integer.shape_ = shape;
        integer.payload_ = bits;
        return integer;
    }
    explicit V(double real) : shape_(Float), payload_(std::bit_cast<uint64_t>(real)) {}
    // An f32 is rounded to single precision here, the one place that makes one.
    V(double real, FloatType type)
        : shape_(Float, std::to_underlying(type)),
          payload_(std::bit_cast<uint64_t>(type == FloatType::F32 ? double(float(real)) : real)) {}
    explicit V(bool truth) : shape_(Bool), payload_(truth) {}
    explicit V(char32_t character) : shape_(Char), payload_(character) {}
    explicit V(std::string&& text);
    explicit V(std::string_view text);
    explicit V(const char* text) : V(std::string_view(text)) {}
    explicit V(Items items);
    explicit V(std::vector<V> elements);
    explicit V(Bounds range);
    // An i128 or u128 that 64 bits cannot hold, as its 128 bits.
    static V wide_integer(Wide bits, IntType type);

    // A Tuple, Struct, Enum or Fn whose fields, or captures, are all unit for now.
    static V record(Shape shape, size_t field_count);
    static V pair(V first, V second);
    // The same in the cell that `place` holds when nothing else holds it any more, else in a new one that `place`
    // keeps: a walk that hands out pairs (`enumerate`, `zip`) then makes one cell for all that the program lets go.
    static inline const V& pair_in(V& place, V first, V second);
    static V map(bool is_set, bool in_key_order = false);
    // What a Ref stands for, kept in its variant: a `&mut` of a variable, an `Rc`, whose clones share it, a
    // `RefCell` or `Cell`, through which what it holds is changed, or a borrow of a RefCell that counts in it while it
    // lives (`Guard` of `borrow`, `MutGuard` of `borrow_mut`). A guard holds a `Borrow` of the RefCell's cell.
    enum class Holder : uint8_t { Borrow, Rc, RefCell, Cell, Guard, MutGuard };
    static V reference(V content, Holder holder = Holder::Borrow);
    static V iterator(Items snapshot);
    static V iterator(Bounds range);
    static V iterator(StagePointer stage); // lazy: its elements are pulled through the adapters of `stage`
    static V entry(V map, V key);
    static V standard_input() { return V(Stdin, nullptr); }
    static V time(Kind kind, uint64_t nanoseconds) {
        V moment;
        moment.shape_ = kind;
        moment.payload_ = nanoseconds;
        return moment;
    }

    // Copies are shallow: they share their cell.
    V(const V& other) : shape_(other.shape_), payload_(other.payload_) { retain(); }
    V(V&& other) noexcept : shape_(std::exchange(other.shape_, {})), payload_(other.payload_) {}
    // Inline wherever they are used, for the inner loop stores a value in nearly every step.
    [[gnu::always_inline]] ~V() { release(shape_, payload_); }

    // The old value goes last, for the new one may be a part of it.
    [[gnu::always_inline]] V& operator=(V other) noexcept {
        std::swap(shape_, other.shape_);
        std::swap(payload_, other.payload_);
        return *this;
    }

    void reset() { release(std::exchange(shape_, {}), payload_); }

    Shape shape() const { return shape_; }
    Kind kind() const { return shape_.kind(); }
    bool is(Kind wanted) const { return kind() == wanted; }
    bool is_int() const { return shape_.untyped() == Int; } // one comparison, whatever the integer type; not a wide one
    bool is_inferred_int() const { return shape_ == Int; }  // an Int that no type has been given
    bool is_wide() const { return shape_.untyped() == Shape(Int).with(Shape::IN_CELL).untyped(); } // in a cell
    bool is_integer() const { return kind() == Int; }                              // in the value or in a cell
    IntType int_type() const { return static_cast<IntType>(shape_.type()); }       // of an Int
    bool is_float() const { return shape_.untyped() == Float; }                    // of any float type
    FloatType float_type() const { return static_cast<FloatType>(shape_.type()); } // of a Float
    bool is_f32() const { return shape_ == Shape(Float, std::to_underlying(FloatType::F32)); }
    bool is_number() const { return is_integer() || is_float(); }
    bool is_true() const { return shape_ == Bool && payload_ != 0; }
    bool has_named_type() const { return is(Struct) || is(Enum); }
    bool is_enum(uint32_t type) const { return is(Enum) && shape_.type() == type; }
    bool is_variant(uint32_t type, uint32_t variant) const { return shape_.matches({Enum, type, variant}); }
    Holder holder() const { return static_cast<Holder>(shape_.variant()); } // of a Ref
    // Whether a write through this Ref reaches what it points at, as through a `&mut`.
    bool writes_through() const { return holder() == Holder::Borrow || is_guard(holder()); }
    static constexpr bool is_guard(Holder holder) { return holder == Holder::Guard || holder == Holder::MutGuard; }
    // Whether a plain read of this value, as part of an array or tuple, is a copy of it, as of a `Copy` value in Rust.
    // A string counts, for a `&str` is `Copy`, and a copy of a `String` where Rust would move it changes nothing.
    // A wide integer's cell is never changed, so sharing it is copying it; nor is that of an `Option` or a `Result` of
    // such a value, which nothing changes where it lies, though a tuple or array that holds one is changed by an
    // assignment to it and copied.
    bool is_copied() const {
        return !shape_.has(Shape::IN_CELL) || shape_.has(Shape::IS_COPY) || kind() == Str || kind() == Int ||
               (kind() == Enum && holds_plain_value());
    }
    bool holds_plain_value() const; // of an `Enum`
    // An array or tuple whose parts are all copied is copied itself.
    void mark_copied() { shape_ = shape_.with(Shape::IS_COPY); }
    // Another handle of the same cell, as a plain `&mut`: what `get_mut` gives of a RefCell, and a guard holds.
    V as_borrow() const { return V(Ref, &cell<Cell>()).retained(); }
    // Of a RefCell: a guard of a new borrow, shared or exclusive, or nothing when the borrows that live forbid it.
    std::optional<V> lend(bool exclusive) const;
    bool is_lent_exclusively() const; // of a RefCell
    // A guard of the same borrow, which ends it when it goes, while this one no longer does; any other value itself.
    V handed_over() const;
    bool shares_cell_with(const V& other) const { return shape_.has(Shape::IN_CELL) && payload_ == other.payload_; }

    // The payload, for a caller that knows the kind. What lies in a cell can be changed through any handle.
    int64_t integer() const { return static_cast<int64_t>(payload_); } // also of a Bool or Char; not of a wide one
    inline Wide wide_bits() const;                                     // of a wide integer
    double real() const { return std::bit_cast<double>(payload_); }
    char32_t character() const { return static_cast<char32_t>(payload_); }
    uint64_t nanoseconds() const { return payload_; } // of a Duration or an Instant
    std::string& text() const;
    Items& list() const;
    std::span<V> fields() const; // of a Tuple, Struct or Enum; the captures of a Fn
    inline Table& table() const; // in table.h, so that a lookup takes no call
    const Bounds& bounds() const;
    Bounds& bounds_to_change() const;  // of a Range that `next` moves on
    const V& content() const;          // of a Ref
    void set_content(V content) const; // of a Ref; through a guard, of its RefCell
    // The Ref that a write through this one changes: the `&mut` inside a guard, or itself.
    const V& place() const { return is_guard(holder()) ? content() : *this; }
    const V& entry_map() const { return fields()[0]; }
    const V& entry_key() const { return fields()[1]; }
    bool walks_plainly() const { return shape_ == Shape(Iterator).with(Shape::IN_CELL); } // no adapters
    Cursor& cursor() const;                                                               // of an Iterator
    bool advance(V& element) const; // of an Iterator that walks plainly; false when it is used up

private:
    V(Shape shape, Cell* cell) : shape_(shape.with(Shape::IN_CELL, cell)), payload_(std::bit_cast<uint64_t>(cell)) {}

    template <typename Kept>
    Kept& cell() const {
        return *static_cast<Kept*>(std::bit_cast<Cell*>(payload_));
    }

    void retain() const {
        if (shape_.has(Shape::IN_CELL))
            ++cell<Cell>().handles;
    }

    V retained() && {
        retain();
        return std::move(*this);
    }

    static void release(Shape shape, uint64_t payload) {
        if (shape.has(Shape::IN_CELL) && --std::bit_cast<Cell*>(payload)->handles == 0) [[unlikely]]
            free(shape, std::bit_cast<Cell*>(payload));
    }

    // Saves the registers that it uses itself, so that the many callers which rarely get here need not.
    [[clang::preserve_most]] static void free(Shape shape, Cell* cell);

    Shape shape_;
    uint64_t payload_ = 0;
};

// The numbering that `joined_i64` counts on.
namespace joined_i64_numbering {
using enum IntType;
constexpr uint64_t of(IntType left, IntType right) {
    return V::Shape::joined_i64({V::Int, std::to_underlying(left)}, {V::Int, std::to_underlying(right)});
}
static_assert(of(Inferred, Inferred) == 0 && of(I64, Inferred) == 1 && of(Inferred, Isize) == 2 && of(I64, I64) == 1 &&
              of(Isize, Isize) == 2);
static_assert(of(I64, Isize) >= V::Shape::JOINED_I64_END && of(Inferred, I8) >= V::Shape::JOINED_I64_END &&
              of(U64, I64) >= V::Shape::JOINED_I64_END);
static_assert(V::Shape::joined_i64(V::Int, V::Float) >= V::Shape::JOINED_I64_END &&
              V::Shape::joined_i64(V::Int, V::Shape(V::Int).with(V::Shape::IN_CELL)) >= V::Shape::JOINED_I64_END &&
              V::Shape::joined_i64(V::Unit, V::Int) >= V::Shape::JOINED_I64_END);
} // namespace joined_i64_numbering

// The elements of a list. A copy is a snapshot that costs nothing until one of the two is changed.
class Items {
public:
    Items() = default;
    explicit Items(std::vector<V> values) : storage_(new_storage(std::move(values))) { refresh(); }
    Items(const Items& other);
    Items(Items&& other) noexcept
        : storage_(std::exchange(other.storage_, {})), front_(std::exchange(other.front_, 0)),
          first_(std::exchange(other.first_, nullptr)), size_(std::exchange(other.size_, 0)),
          room_(std::exchange(other.room_, UNKNOWN_ROOM)) {}
    Items& operator=(Items other) noexcept;
    ~Items();

    size_t size() const { return size_; }
    bool empty() const { return size() == 0; }
    const V* begin() const { return first_; }
    const V* end() const { return begin() + size(); }
    std::span<const V> view() const { return {begin(), size()}; }
    const V& operator[](size_t index) const { return view()[index]; }

    // Changing the elements in place leaves where they lie as it was.
    std::span<V> edit() {
        own();
        return {first_, size_};
    }

    void push_back(V value) {
        own().push_back(std::move(value));
        refresh();
        if (size_ > room_)
            room_ = UNKNOWN_ROOM;
    }
    void insert(size_t index, V value);
    V remove(size_t index);
    [[clang::preserve_most]] void truncate(size_t count);

    // What Rust's `capacity` gives for the list, where that is certain: a list made empty, with room for a number of
    // elements or of the elements written in it keeps that room, which Rust's never gives back by itself, until it
    // grows past it, where Rust's growth is its own to choose. A copy, and a list made in other ways, is not known.
    static constexpr size_t UNKNOWN_ROOM = SIZE_MAX;
    size_t room() const { return room_; }
    void set_room(size_t room) { room_ = room; }

private:
    struct Storage {
        std::vector<V> values;
        size_t owners = 1;
    };

    // Recycled as cells are, for a script makes and drops lists as often.
    static Storage* new_storage(std::vector<V> values);

    std::vector<V>& own() {
        if (!storage_ || storage_->owners > 1) [[unlikely]]
            rebuild(0);
        return storage_->values;
    }

    [[clang::preserve_most]] void rebuild(size_t gap);

    // After every change of the storage or of `front_`.
    void refresh() {
        first_ = storage_ ? storage_->values.data() + front_ : nullptr;
        size_ = storage_ ? storage_->values.size() - front_ : 0;
    }

    Storage* storage_ = nullptr;
    size_t front_ = 0; // unused places before the first element, which make a list a fast queue too
    // Where the elements lie and how many there are, kept here so that reading one takes a step less.
    V* first_ = nullptr;
    size_t size_ = 0;
    size_t room_ = UNKNOWN_ROOM;
};

// The integers from `start` on, as the range was written: up to `end`, through it for `..=`, or without one. An
// inclusive range keeps the last number itself, so that `..=i64::MAX` has an end.
struct Bounds {
    static constexpr int64_t SURROGATES = 0xD800;
    static constexpr int64_t SURROGATE_COUNT = 0x800;

    enum Form : uint8_t {
        UP_TO = 0,
        THROUGH = 1,  // `..=`
        ENDLESS = 2,  // `a..`; `end` is not used
        NO_START = 4, // written without one, which counts as 0
    };

    int64_t start;
    int64_t end;
    uint8_t form = UP_TO;
    // What the elements are: integers of the type of the ends (`0..v.len()` counts in `usize`), or characters.
    IntType type = IntType::Inferred;
    bool characters = false;

    bool is_endless() const { return form & ENDLESS; }

    // A range of characters counts Unicode scalar values, which leave out the surrogates (U+D800 to U+DFFF), as
    // Rust's does: its ends are their positions among those values, so that its length and each step skip the gap.
    static int64_t scalar_position(int64_t code) { return code < SURROGATES ? code : code - SURROGATE_COUNT; }

    V element(int64_t number) const {
        if (characters)
            return V(static_cast<char32_t>(number < SURROGATES ? number : number + SURROGATE_COUNT));
        return V(static_cast<uint64_t>(number), type);
    }

    // A range without an end, and `i64::MIN..=i64::MAX`, count as 2^64 - 1.
    uint64_t length() const {
        if (is_endless())
            return UINT64_MAX;
        const uint64_t span = static_cast<uint64_t>(end) - static_cast<uint64_t>(start);
        if (form & THROUGH)
            return end < start ? 0 : span + (span != UINT64_MAX);
        return end <= start ? 0 : span;
    }

    // The end past the last number, which `..=i64::MAX` has only in more than 64 bits.
    Wide end_past() const { return Wide{end} + (form & THROUGH ? 1 : 0); }

    bool contains(int64_t number) const {
        return number >= start && (is_endless() || (form & THROUGH ? number <= end : number < end));
    }

    bool operator==(const Bounds&) const = default;
};

template <typename Content>
struct CellOf : Cell {
    Content content;
};

// What a Ref holds. That of a RefCell also counts the borrows of it that live: how many guards of `borrow`, or -1
// while one of `borrow_mut` does; that of a guard is 1 while the guard still ends its borrow when it goes. The count
// fills the room that the header leaves before the value.
template <>
struct CellOf<V> : Cell {
    CellOf(Cell header, V held) : Cell(header), content(std::move(held)) {}

    int32_t borrows = 0;
    V content;
};

// The fields follow in the same allocation.
struct alignas(V) RecordCell : Cell {
    uint32_t count;

    std::span<V> fields() { return {reinterpret_cast<V*>(this + 1), count}; }
};

// What Rust's `zip` counts on of a side, rather than pulling once more from the first side to learn that the second
// has ended. Each is a promise that an adapter keeps or drops, and a pair keeps what both of its sides keep:
// `Folding`, its exact length, when a consumer folds over all of it (`count`, `sum`, a `collect` that trusts it): an
// inclusive range, the keys of a `BTreeMap`, `rev` and `take`; `FoldIndex`, a read by index when a consumer folds,
// which `skip` keeps: a `Vec`'s or an array's `into_iter` of `Copy` elements; `Index`, a read by index in every pull:
// a slice's walk, a range of integers within 64 bits. `chars`, `split` and the keys of a `HashMap` promise nothing.
// `Untold` marks a `FoldIndex` that may not hold: the `into_iter` of texts that may be `String`s, which are not `Copy`.
enum class Trust : uint8_t {
    None = 0,
    Folding = 1,
    FoldIndex = 2,
    Index = 4,
    Untold = 8,
    Indexed = Folding | FoldIndex | Index,
};

constexpr Trust operator&(Trust left, Trust right) {
    return static_cast<Trust>(std::to_underlying(left) & std::to_underlying(right));
}
constexpr Trust operator|(Trust left, Trust right) {
    return static_cast<Trust>(std::to_underlying(left) | std::to_underlying(right));
}
constexpr bool keeps(Trust promises, Trust promise) {
    return (promises & promise) == promise;
}

// What a walk hands out of what it walks: values of its own, `&`s to the elements (`iter`), which no copy can be told
// apart from, or `&mut`s (`iter_mut`, `values_mut`), which are the places themselves.
enum class Lent : uint8_t { Nothing, Shared, Mutable };

// Walks a snapshot or, when that is empty, counts. The next number, or the position of the next element, is `end`
// less `left`, worked out modulo 2^64 so that a range may end just past i64::MAX.
struct Cursor {
    Items snapshot;
    uint64_t end;
    uint64_t left;        // how many are still to come
    Bounds counted{};     // what the numbers are, when it counts
    StagePointer stage{}; // of a lazy iterator, which uses none of the above
    // How far Rust's `zip` counts on its length.
    Trust trusted = Trust::Indexed;
    bool arguments = false; // `env::args()`, whose Debug text is Rust's
    Lent lent = Lent::Nothing;
};

// The 128 bits of a wide integer, in two words, for a cell is aligned to 8 bytes.
struct WideBits {
    uint64_t low;
    uint64_t high;
};

inline Wide V::wide_bits() const {
    const WideBits& bits = cell<CellOf<WideBits>>().content;
    return static_cast<Wide>((static_cast<unsigned __int128>(bits.high) << 64) | bits.low);
}

inline std::string& V::text() const {
    return cell<CellOf<std::string>>().content;
}

inline Items& V::list() const {
    return cell<CellOf<Items>>().content;
}

inline std::span<V> V::fields() const {
    return shape_.has(Shape::IN_CELL) ? cell<RecordCell>().fields() : std::span<V>();
}

const V& V::pair_in(V& place, V first, V second) {
    if (place.shape_ == Shape(Tuple).with(Shape::IN_CELL) && place.cell<Cell>().handles == 1 &&
        place.cell<RecordCell>().count == 2) [[likely]] {
        const std::span<V> parts = place.fields();
        parts[0] = std::move(first);
        parts[1] = std::move(second);
    } else {
        place = pair(std::move(first), std::move(second));
    }
    return place;
}

inline const Bounds& V::bounds() const {
    return cell<CellOf<Bounds>>().content;
}

inline Bounds& V::bounds_to_change() const {
    return cell<CellOf<Bounds>>().content;
}

inline const V& V::content() const {
    return cell<CellOf<V>>().content;
}

inline Cursor& V::cursor() const {
    return cell<CellOf<Cursor>>().content;
}

[[gnu::always_inline]] inline bool V::advance(V& element) const {
    Cursor& cursor = this->cursor();
    if (cursor.left == 0) {
        cursor.snapshot.truncate(0); // or the next change of the list would have to copy it
        return false;
    }

    const auto position = static_cast<int64_t>(cursor.end - cursor.left--);
    if (cursor.snapshot.empty())
        element = cursor.counted.element(position);
    else
        element = cursor.snapshot[position];
    return true;
}

// Why a run ends early. Nothing in a script can catch one.
struct Trap {
    enum Kind { Panic, Exit };

    Kind kind() const { return payload.is_int() ? Exit : Panic; }

    V payload; // the message of a Panic, the status of an Exit
};

template <typename T = V>
using Result = std::expected<T, Trap>;

[[gnu::cold]] std::unexpected<Trap> panic(std::string_view message);

// Refuse to grow a string or a list past its bound, before the memory is taken.
inline Result<void> check_text_size(size_t bytes) {
    if (bytes > MAX_TEXT_BYTES) [[unlikely]]
        return panic("dizge çok büyük");
    return {};
}

inline Result<void> check_list_size(size_t elements) {
    if (elements > MAX_ELEMENTS) [[unlikely]]
        return panic("liste çok büyük");
    return {};
}

// The value behind any number of references. It lives as long as they do and are not assigned to.
inline const V& deref(const V& value) {
    const V* behind = &value;
    while (behind->is(V::Ref)) [[unlikely]]
        behind = &behind->content();
    return *behind;
}

inline bool truthy(const V& value) {
    return deref(value).is_true();
}

// An integer as the nearest double (or float, for `single`), rounded once.
[[gnu::cold]] double integer_as_float(const V& integer, bool single = false);

// A number as a float; anything else counts as 0.
inline double as_f(const V& value) {
    const V& number = deref(value);
    if (number.is_float())
        return number.real();
    if (number.is_int() && is_unsigned_wide(number.int_type()))
        return static_cast<double>(static_cast<uint64_t>(number.integer()));
    if (number.is_int())
        return static_cast<double>(number.integer());
    return number.is_wide() ? integer_as_float(number) : 0.0;
}

// What a field or an element that holds `old` holds once `value` is stored there: an untyped float takes the type of
// a typed one that it replaces, as the place has one type in Rust.
[[gnu::cold, gnu::noinline]] V typed_like(const V& old, V value);

inline V stored(const V& old, V value) {
    if (old.shape() == value.shape() || !value.is_float()) [[likely]]
        return value;
    return typed_like(old, std::move(value));
}

// A number as a float of the type: an untyped one that meets an f32 is the f32 nearest to it, as Rust reads the
// literal as one.
inline double as_type(double real, FloatType type) {
    return type == FloatType::F32 ? static_cast<double>(static_cast<float>(real)) : real;
}

// A length or a position, which Rust gives as a usize.
inline V size_value(size_t count) {
    return V(static_cast<uint64_t>(count), IntType::Usize);
}

// In the order of the variants of `Ordering`, and then Unordered: what the order of `PartialOrd` gives where a type's
// own `partial_cmp` answers `None`, for the value or for a part that decides it; no comparison but `!=` holds then.
enum class Order : uint8_t { Less, Equal, Greater, Unordered };

V some(V value);
V none();
V ok(V value);
V err(V value);
V ordering(Order order);

template <typename T>
V opt(std::optional<T> value) {
    return value ? some(V(std::move(*value))) : none();
}

// Counts the levels of a value that is being walked, so that a cycle or a very long chain panics rather than
// overrunning the stack.
class Descent {
public:
    static constexpr size_t MAX_LEVELS = 2048;

    // A walk that passes several levels in one loop counts them all.
    explicit Descent(size_t levels = 1) : counted_(levels) { levels_ += levels; }
    Descent(const Descent&) = delete;
    ~Descent() { levels_ -= counted_; }

    Result<void> check() const {
        if (levels_ > MAX_LEVELS)
            return panic("değer çok derin iç içe");
        return {};
    }

private:
    static inline size_t levels_ = 0;
    size_t counted_;
};

} // namespace kovra::zyl::vm

// The operations that walk a value or reach into it: deep copy, equality, order, indexing and listing.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/table.h"

namespace kovra::zyl::vm {
namespace {

std::span<const V> parts_of(const V& value) {
    return value.is(V::List) ? value.list().view() : value.fields();
}

template <typename T>
Order order_of(const T& left, const T& right) {
    return left < right ? Order::Less : left > right ? Order::Greater : Order::Equal;
}

// Two floats of two types: an untyped one is the f32 nearest to it where it meets an f32.
std::pair<double, double> reals(const V& left, const V& right) {
    const FloatType type = left.is_f32() || right.is_f32() ? FloatType::F32 : FloatType::Inferred;
    return {as_type(left.real(), type), as_type(right.real(), type)};
}

// `partial_cmp` leaves a NaN unordered, within a tuple, an `Option` or a list too; the machine's own `cmp` of floats,
// which Rust does not have, counts it as equal to every number.
Order floats_order(const V& left, const V& right, OrderKind kind) {
    const auto [first, second] = reals(left, right);
    if (kind == OrderKind::Partial && (first != first || second != second))
        return Order::Unordered;
    return order_of(first, second);
}

bool floats_equal(const V& left, const V& right) {
    const auto [first, second] = reals(left, right);
    return first == second;
}

Result<void> clone_into(std::span<V> copies, std::span<const V> originals) {
    const Descent descent;
    TRY(descent.check());
    for (size_t position = 0; const V& original : originals)
        copies[position++] = original.shape().has(V::Shape::IN_CELL) ? TRY(clone_deep(original)) : original;
    return {};
}

Result<V> clone_map(const V& original) {
    const Descent descent;
    TRY(descent.check());
    V copy = V::map(original.shape().has(V::Shape::IS_SET), original.table().is_key_ordered());
    copy.table() = TRY(original.table().copy());
    return copy;
}

// Rust compares the elements of two lists or arrays with `!=`, and the parts of anything else with `==`.
Result<bool> parts_equal(std::span<const V> left, std::span<const V> right, bool by_ne = false) {
    const Descent descent;
    TRY(descent.check());
    if (left.size() != right.size())
        return false;
    for (size_t position = 0; position < left.size(); ++position) {
        if (by_ne ? TRY(ne(left[position], right[position])) : !TRY(eq(left[position], right[position])))
            return false;
    }
    return true;
}

// Two records of one shape, of which a chain of one field each (`Some(Some(…))`, mostly) is followed in a loop for as
// long as the levels have one shape, with no comparison of the program's own to ask.
Result<bool> records_equal(const V& left, const V& right) {
    const V* mine = &left;
    const V* theirs = &right;
    size_t levels = 0;
    while (mine->fields().size() == 1 && theirs->fields().size() == 1) {
        const V& next_mine = deref(mine->fields()[0]);
        const V& next_theirs = deref(theirs->fields()[0]);
        if (!(next_mine.is(V::Tuple) || next_mine.has_named_type()) || !next_mine.shape().matches(next_theirs.shape()))
            break;
        mine = &next_mine;
        theirs = &next_theirs;
        ++levels;
    }
    const Descent descent(levels);
    TRY(descent.check());
    return parts_equal(parts_of(*mine), parts_of(*theirs));
}

// Two BTreeMaps or BTreeSets as Rust walks them, pair by pair in the order of their keys: of each pair, the keys by
// `kind` and then, of a map, the values. Rust asks `==` (`equality`) of them as it asks `<`, so that a type's own
// `eq` sees the pairs in order.
Result<Order> walk_tables(const V& left_map, const V& right_map, OrderKind kind, bool equality) {
    const Descent descent;
    TRY(descent.check());
    Table& left = left_map.table();
    Table& right = right_map.table();
    TRY(left.order());
    TRY(right.order());
    const bool is_set = left_map.shape().has(V::Shape::IS_SET);
    auto theirs_all = right.pairs();
    auto others = theirs_all.begin();
    for (const Table::Pair& pair : left.pairs()) {
        if (others == theirs_all.end())
            return Order::Greater;
        for (const auto& [mine, theirs] :
             {std::pair(&pair.key, &others->key), std::pair(&pair.value, &others->value)}) {
            const Order order =
                equality ? (TRY(eq(*mine, *theirs)) ? Order::Equal : Order::Unordered) : TRY(cmp(*mine, *theirs, kind));
            if (order != Order::Equal)
                return order;
            if (is_set)
                break;
        }
        ++others;
    }
    return others == theirs_all.end() ? Order::Equal : Order::Less;
}

Result<bool> tables_equal(const V& left_map, const V& right_map) {
    const Descent descent;
    TRY(descent.check());
    const Table& left = left_map.table();
    Table& right = right_map.table();
    if (left.size() != right.size())
        return false;
    if (own_comparisons && left.is_key_ordered()) [[unlikely]]
        return TRY(walk_tables(left_map, right_map, OrderKind::Partial, true)) == Order::Equal;
    for (const Table::Pair& pair : left.pairs()) {
        const Table::Pair* twin = TRY(right.find(pair.key));
        if (!twin || !TRY(eq(pair.value, twin->value)))
            return false;
    }
    return true;
}

Result<Order> order_parts(std::span<const V> left, std::span<const V> right, OrderKind kind) {
    const Descent descent;
    TRY(descent.check());
    for (size_t position = 0; position < std::min(left.size(), right.size()); ++position) {
        if (const Order order = TRY(cmp(left[position], right[position], kind)); order != Order::Equal)
            return order;
    }
    return order_of(left.size(), right.size());
}

// Whether `<`, `<=`, `>` or `>=` holds where `partial_cmp` says `order`: none of them of two unordered values.
bool order_holds(code::Operator comparison, Order order) {
    using enum code::Operator;
    switch (comparison) {
    case Less: return order == Order::Less;
    case Greater: return order == Order::Greater;
    case LessOrEqual: return order == Order::Less || order == Order::Equal;
    default: return order == Order::Greater || order == Order::Equal;
    }
}

// Two structs or enums of one type, which may compare by the type's own methods.
bool of_one_type(const V& left, const V& right) {
    return left.has_named_type() && left.kind() == right.kind() && left.shape().type() == right.shape().type();
}

Result<size_t> checked_position(const Items& list, int64_t position) {
    if (static_cast<uint64_t>(position) >= list.size())
        return panic(base::format("dizin sınır dışı: uzunluk {} ama dizin {}", list.size(), position));
    return position;
}

Result<Table::Pair*> existing_pair(Table& table, const V& key) {
    Table::Pair* pair = TRY(table.find(key));
    if (!pair)
        return panic("eşlemede anahtar yok");
    return pair;
}

// The start and length of a slice that lies within the size, as Rust's indexing and `get` want it: an end past the
// size is no slice, not a shorter one.
std::optional<std::pair<size_t, size_t>> clamp_slice(Bounds range, size_t size) {
    const size_t start = range.start;
    const Wide past = range.is_endless() ? Wide(size) : range.end_past();
    if (past < 0 || past > Wide(size) || start > size_t(past))
        return std::nullopt;
    return std::pair(start, size_t(past) - start);
}

// A copy of a closure, as Rust's `clone` of one makes: each variable that it assigns to, which it holds in a cell, is
// copied into a cell of its own, so that the copy counts on from where the closure stood; what it reads is shared.
Result<V> clone_closure(const V& function) {
    V copy = V::record(function.shape(), function.fields().size());
    for (size_t capture = 0; capture < copy.fields().size(); ++capture) {
        const V& held = function.fields()[capture];
        const bool own = held.is(V::Ref) && held.holder() == V::Holder::Borrow;
        copy.fields()[capture] = own ? V::reference(TRY(clone_deep(held.content()))) : held;
    }
    return copy;
}

// Whether the copy being made is a clone that calls the program's own `clone`s; off while one of them runs.
bool by_own_clones = false;

// Whether a value holds one of a type with its own `clone` at any depth, but within an `Rc`, which a clone shares.
Result<const V*> holds_own_clone(const V& value) {
    const Descent descent;
    TRY(descent.check());
    const V* link = &value;
    for (; link->is(V::Ref); link = &link->content()) {
        if (link->holder() == V::Holder::Rc)
            return nullptr;
    }
    if (own_clones->has_own_clone(*link))
        return link;
    if (!link->is(V::List) && !link->is(V::Tuple) && !link->has_named_type())
        return nullptr;
    for (const V& part : parts_of(*link)) {
        if (const V* found = TRY(holds_own_clone(part)))
            return found;
    }
    return nullptr;
}

} // namespace

Result<V> clone_value(const V& value) {
    if (!own_clones)
        return clone_deep(value);
    const bool outer = std::exchange(by_own_clones, true);
    Result<V> copy = clone_deep(value);
    by_own_clones = outer;
    return copy;
}

Result<void> OwnComparisons::check_unseen(const V& value, bool by_lt, std::string_view door) {
    if (const auto seen = TRY(seen_order(value, by_lt)))
        return panic(base::format("{} {}", door, *seen));
    return {};
}

// A clone of an Rc is the same Rc, and that of a RefCell or Cell a new one with a clone of what it holds, as in Rust;
// a `&mut` is looked through.
Result<V> clone_deep(const V& wrapped) {
    const V* link = &wrapped;
    for (; link->is(V::Ref); link = &link->content()) {
        if (link->holder() == V::Holder::Rc)
            return *link;
        if (!link->writes_through())
            return V::reference(TRY(clone_deep(link->content())), link->holder());
    }
    const V& value = *link;
    switch (value.kind()) {
    case V::Str: return V(std::string_view(value.text()));
    case V::Range: return V(value.bounds()); // `next` changes a range
    case V::Map: return clone_map(value);
    case V::Iterator: {
        // A walk of a snapshot or a count is copied; of adapters, their sources are, and the closures shared.
        if (!value.walks_plainly())
            return copy_iterator(value);
        const Cursor& original = value.cursor();
        // Rust's clone of a walk by value clones what is left, and of one by reference copies the references, which
        // the walk does not tell apart here.
        if (by_own_clones) {
            for (const V& element : original.snapshot.view()) {
                if (const V* found = TRY(holds_own_clone(element)))
                    return panic(base::format("yineleyicinin 'clone'u, kendi 'clone' yöntemini yazan '{}' türünden "
                                              "değerler üzerinde yürüyor: Rust'ın klonu onları değerle yürüyorsa "
                                              "klonlar, başvuruyla yürüyorsa kopyalar; listeyi klonlayın",
                                              kind_name(*found, own_clones->types())));
            }
        }
        V copy = V::iterator(Items());
        copy.cursor() = Cursor{original.snapshot, original.end, original.left, original.counted};
        copy.cursor().trusted = original.trusted;
        copy.cursor().arguments = original.arguments;
        return copy;
    }
    case V::List: {
        std::vector<V> copies(value.list().size());
        TRY(clone_into(copies, value.list().view()));
        V copy(std::move(copies));
        if (value.shape().has(V::Shape::IS_COPY))
            copy.mark_copied();
        return copy;
    }
    case V::Tuple:
    case V::Struct:
    case V::Enum: {
        if (by_own_clones) {
            by_own_clones = false;
            Result<std::optional<V>> own = own_clones->own_clone(value);
            by_own_clones = true;
            if (!own)
                return std::unexpected(std::move(own.error()));
            if (*own)
                return std::move(**own);
        }
        V copy = V::record(value.shape(), value.fields().size());
        TRY(clone_into(copy.fields(), value.fields()));
        return copy;
    }
    case V::Fn: return value.fields().empty() ? value : clone_closure(value);
    default: return value;
    }
}

Result<V> copy_of(const V& value) {
    const V* link = &value;
    while (link->is(V::Ref) && link->holder() == V::Holder::Borrow)
        link = &link->content();
    return link->shape().has(V::Shape::IS_COPY) ? clone_deep(*link) : value;
}

Result<V> default_like(const V& value) {
    switch (value.kind()) {
    case V::Unit: return V();
    case V::Int: return V(uint64_t{0}, value.int_type());
    case V::Float: return V(0.0);
    case V::Bool: return V(false);
    case V::Char: return V(U'\0');
    case V::Str: return V("");
    case V::List: return V(Items());
    case V::Map: return V::map(value.shape().has(V::Shape::IS_SET), value.table().is_key_ordered());
    case V::Ref:
        if (V::is_guard(value.holder()))
            return default_like(value.content());
        return V::reference(TRY(default_like(value.content())), value.holder());
    case V::Tuple: {
        const Descent descent;
        TRY(descent.check());
        V made = V::record(value.shape(), value.fields().size());
        for (size_t position = 0; position < value.fields().size(); ++position)
            made.fields()[position] = TRY(default_like(value.fields()[position]));
        return made;
    }
    default:
        if (value.is_enum(code::OPTION))
            return none();
        return panic("bu türün varsayılan değeri burada bilinmiyor (mem::take yerine mem::replace, or_default yerine "
                     "or_insert_with yazın)");
    }
}

// A list, an iterator and a range all stand for sequences, whose elements decide.
bool sequence(const V& value) {
    return value.is(V::List) || value.is(V::Iterator) || value.is(V::Range);
}

std::string kind_name(const V& wrapped, std::span<const code::TypeDef> types) {
    const V& value = deref(wrapped);
    switch (value.kind()) {
    case V::Unit: return "()";
    case V::Int: return "tamsayı";
    case V::Float: return "ondalık sayı";
    case V::Bool: return "bool";
    case V::Char: return "karakter";
    case V::Str: return "dizge";
    case V::List: return "liste";
    case V::Tuple: return "demet";
    case V::Struct:
    case V::Enum:
        if (value.shape().type() < types.size())
            return std::string(types[value.shape().type()].name);
        return value.is(V::Struct) ? "yapı" : "enum";
    case V::Map: return value.shape().has(V::Shape::IS_SET) ? "küme" : "eşleme";
    case V::Range: return "aralık";
    case V::Fn: return "kapanış";
    case V::Iterator: return "yineleyici";
    case V::Stdin: return "Stdin";
    case V::Duration: return "Duration";
    case V::Instant: return "Instant";
    default: return "entry";
    }
}

Result<void> check_comparable(const V& wrapped_left, const V& wrapped_right, std::span<const code::TypeDef> types) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (left.kind() == right.kind() || (sequence(left) && sequence(right))) [[likely]]
        return {};
    return panic(base::format("{} ile {} karşılaştırılamaz", kind_name(left, types), kind_name(right, types)));
}

Result<bool> eq(const V& wrapped_left, const V& wrapped_right) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (left.is_int() && right.is_int() && left.shape() == right.shape()) // of one type the bits say it
        return left.integer() == right.integer();
    if (left.is_integer() && right.is_integer()) { // of two, or past 64 bits, the values must be compared
        TRY(check_mixed(left, right));
        return integer_order(left, right) == Order::Equal;
    }
    if (left.is_float() && right.is_float()) // of two types an untyped one is read as the other's
        return floats_equal(left, right);
    if (own_comparisons && of_one_type(left, right)) [[unlikely]] {
        if (const auto own = TRY(own_comparisons->own_test(code::Operator::Equal, left, right)))
            return *own;
    }
    if (!left.shape().matches(right.shape())) {
        TRY(check_comparable(left, right));
        return false;
    }

    switch (left.kind()) {
    case V::Unit: return true;
    case V::Int:
    case V::Bool:
    case V::Char:
    case V::Duration:
    case V::Instant: return left.integer() == right.integer();
    case V::Str: return left.text() == right.text();
    case V::Range: return left.bounds() == right.bounds();
    case V::Map: return tables_equal(left, right);
    case V::List: return parts_equal(parts_of(left), parts_of(right), own_comparisons != nullptr);
    case V::Tuple:
    case V::Struct:
    case V::Enum: return !own_comparisons ? records_equal(left, right) : parts_equal(parts_of(left), parts_of(right));
    default: return false;
    }
}

Result<bool> ne(const V& wrapped_left, const V& wrapped_right) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (own_comparisons) [[unlikely]] {
        if (of_one_type(left, right)) {
            if (const auto own = TRY(own_comparisons->own_test(code::Operator::NotEqual, left, right)))
                return *own;
        } else if (left.is(V::Tuple) && right.is(V::Tuple) && left.fields().size() == right.fields().size()) {
            const Descent descent;
            TRY(descent.check());
            for (size_t position = 0; position < left.fields().size(); ++position) {
                if (TRY(ne(left.fields()[position], right.fields()[position])))
                    return true;
            }
            return false;
        }
    }
    return !TRY(eq(left, right));
}

Result<bool> test(code::Operator comparison, const V& wrapped_left, const V& wrapped_right) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (own_comparisons) [[unlikely]] {
        if (of_one_type(left, right)) {
            if (const auto own = TRY(own_comparisons->own_test(comparison, left, right)))
                return *own;
        } else if (left.is(V::Tuple) && right.is(V::Tuple) && left.fields().size() == right.fields().size() &&
                   !left.fields().empty()) {
            const Descent descent;
            TRY(descent.check());
            const size_t last = left.fields().size() - 1;
            for (size_t position = 0; position < last; ++position) {
                const Order order = TRY(cmp(left.fields()[position], right.fields()[position], OrderKind::Partial));
                if (order != Order::Equal)
                    return order_holds(comparison, order);
            }
            return test(comparison, left.fields()[last], right.fields()[last]);
        }
    }
    return order_holds(comparison, TRY(cmp(left, right, OrderKind::Partial)));
}

Result<Order> cmp(const V& wrapped_left, const V& wrapped_right, OrderKind kind) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (left.kind() != right.kind()) {
        TRY(check_comparable(left, right));
        return Order::Equal;
    }

    switch (left.kind()) {
    case V::Int: TRY(check_mixed(left, right)); return integer_order(left, right);
    case V::Bool:
    case V::Char: return order_of(left.integer(), right.integer());
    case V::Float: return floats_order(left, right, kind);
    case V::Duration:
    case V::Instant: return order_of(left.nanoseconds(), right.nanoseconds());
    case V::Str: return order_of(left.text().compare(right.text()), 0);
    case V::Map:
        if (!left.table().is_key_ordered() || !right.table().is_key_ordered())
            return Order::Equal;
        return walk_tables(left, right, kind, false);
    case V::List:
    case V::Tuple:
    case V::Struct:
    case V::Enum:
        if (own_comparisons && of_one_type(left, right)) [[unlikely]] {
            if (const auto own = TRY(own_comparisons->own_order(left, right, kind)))
                return *own;
        }
        if (left.shape().variant() != right.shape().variant())
            return order_of(left.shape().variant(), right.shape().variant());
        return order_parts(parts_of(left), parts_of(right), kind);
    default: return Order::Equal;
    }
}

std::optional<V> slice(const Items& list, Bounds range) {
    const auto [start, count] = TRY(clamp_slice(range, list.size()));
    return V(std::vector<V>(std::from_range, list.view().subspan(start, count)));
}

std::optional<V> slice(std::string_view text, Bounds range) {
    const auto [start, count] = TRY(clamp_slice(range, text.size()));
    if (!base::utf8::is_boundary(text, start) || !base::utf8::is_boundary(text, start + count))
        return std::nullopt;
    return V(text.substr(start, count));
}

Result<V> index(const V& wrapped_container, const V& wrapped_position) {
    const V& container = deref(wrapped_container);
    const V& position = deref(wrapped_position);
    if (container.is(V::List) && position.is_int())
        return container.list()[TRY(checked_position(container.list(), position.integer()))];
    if (container.is(V::List) && position.is(V::Range))
        return TRY_OR(slice(container.list(), position.bounds()), panic("dilim sınır dışı"));
    if (container.is(V::Str) && position.is(V::Range))
        return TRY_OR(slice(container.text(), position.bounds()),
                      panic(clamp_slice(position.bounds(), container.text().size())
                                ? "dizge dilimi karakter sınırında değil"
                                : "dizge dilimi sınır dışı"));
    // `entry` may have moved the value into a cell; what is read here must not follow later updates.
    if (container.is(V::Map))
        return deref(TRY(existing_pair(container.table(), position))->value);
    return panic("bu değer dizinlenemez");
}

Result<void> set_index(const V& wrapped_container, const V& wrapped_position, V value) {
    const V container = deref(wrapped_container);
    const V& position = deref(wrapped_position);
    if (container.is(V::List) && position.is_int()) {
        const size_t place = TRY(checked_position(container.list(), position.integer()));
        V& element = container.list().edit()[place];
        element = stored(element, std::move(value));
    } else if (container.is(V::List) && position.is(V::Range) && deref(value).is(V::List)) {
        // What a part of the list taken out to be changed became goes back into its range. A part of a list keeps
        // its length, whatever is done through it.
        const auto [start, count] =
            TRY_OR(clamp_slice(position.bounds(), container.list().size()), panic("dilim sınır dışı"));
        const Items& part = deref(value).list();
        if (part.size() != count)
            return panic("dilimin uzunluğu değişemez");
        std::ranges::copy(part.view(), container.list().edit().subspan(start, count).begin());
    } else if (container.is(V::Map)) {
        // Rust has no assignment through an index of a map, which would leave unsaid whether a missing key is added.
        return panic("eşlemede dizinle atama yok: insert, get_mut ya da entry kullanın");
    } else {
        return panic("dizinle atama desteklenmiyor");
    }
    return {};
}

Result<void> check_iterable(Bounds range) {
    if (range.is_endless())
        return panic("sınırsız aralık yinelenemez");
    if (range.length() > MAX_ELEMENTS)
        return panic(base::format("aralık çok uzun: {} değer (en çok {})", range.length(), MAX_ELEMENTS));
    return {};
}

bool is_iterable(const V& wrapped) {
    const V& value = deref(wrapped);
    switch (value.kind()) {
    case V::List:
    case V::Iterator:
    case V::Tuple:
    case V::Str:
    case V::Map:
    case V::Range: return true;
    default: return value.is_enum(code::OPTION);
    }
}

Result<Items> items(const V& wrapped) {
    const V& iterable = deref(wrapped);
    std::vector<V> elements;
    if (iterable.is(V::List))
        return iterable.list();
    if (iterable.is(V::Iterator))
        return drain(iterable, "");

    if (iterable.is(V::Tuple) || iterable.is_enum(code::OPTION)) {
        elements.append_range(iterable.fields());
    } else if (iterable.is(V::Str)) {
        elements.reserve(iterable.text().size());
        for (const char32_t character : base::utf8::chars(iterable.text()))
            elements.emplace_back(character);
    } else if (iterable.is(V::Map)) {
        const bool is_set = iterable.shape().has(V::Shape::IS_SET);
        TRY(iterable.table().order());
        for (const Table::Pair& pair : iterable.table().pairs())
            elements.push_back(is_set ? pair.key : V::pair(pair.key, pair.value));
    } else if (iterable.is(V::Range)) {
        const Bounds range = iterable.bounds();
        TRY(check_iterable(range));
        const uint64_t count = range.length();
        elements.reserve(count);
        for (uint64_t offset = 0; offset < count; ++offset)
            elements.push_back(range.element(static_cast<int64_t>(range.start + offset)));
    } else {
        return panic("değer yinelenebilir değil");
    }
    return Items(std::move(elements));
}

Result<void> pad(Items& list, size_t count, const V& value, bool clones) {
    if (count > MAX_ELEMENTS)
        return panic("liste çok büyük");

    if (list.empty() && !value.shape().has(V::Shape::IN_CELL))
        list = Items(std::vector<V>(count, value));

    // Rust clones the value for every place but the last, which takes the value itself.
    if (clones && own_clones && list.size() < count) {
        const V original = TRY(clone_deep(value));
        while (list.size() + 1 < count)
            list.push_back(TRY(clone_value(original)));
        list.push_back(original);
        return {};
    }

    // Copied first, for the value may be the list itself.
    const V original = list.size() < count ? TRY(clone_deep(value)) : V();
    while (list.size() < count)
        list.push_back(TRY(clone_deep(original)));
    return {};
}

} // namespace kovra::zyl::vm

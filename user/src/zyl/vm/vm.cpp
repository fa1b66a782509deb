// The machine's outside, and the general form of the steps whose common cases the inner loop does itself.
#include "user/src/zyl/vm/vm.h"

#include <algorithm>
#include <new>

#include "base/format.h"
#include "base/number.h"
#include "base/try.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"

namespace kovra::zyl::vm {
namespace {

Result<void> unpack(V value, std::span<V> destinations, uint32_t flags) {
    std::span<const V> parts;
    if (value.is(V::List))
        parts = value.list().view();
    else if (value.is(V::Tuple) || value.has_named_type())
        parts = value.fields();

    if (flags & code::UNPACK_EXACT && (value.is(V::List) || value.is(V::Tuple)) && parts.size() != destinations.size())
        return panic(
            base::format("{} öğeli demet deseni {} öğeli değerle eşleşmez", destinations.size(), parts.size()));

    for (size_t position = 0; position < destinations.size(); ++position)
        destinations[position] = position < parts.size() ? parts[position] : V();
    return {};
}

Result<V> repeat(const V& value, const V& wrapped_count, bool is_array) {
    const V& count = deref(wrapped_count);
    if (!count.is_int() || count.integer() < 0)
        return panic("tekrar sayısı negatif olamaz");

    Items copies;
    TRY(pad(copies, count.integer(), value, !is_array)); // `[x; n]` copies a `Copy` value
    V list(std::move(copies));
    list.list().set_room(list.list().size());
    if (is_array && value.is_copied())
        list.mark_copied();
    return list;
}

// A range is counted through rather than listed, and may be endless; an iterator is walked itself, so that a loop
// which breaks off leaves the rest to whoever holds it.
Result<V> iterate(const V& iterable) {
    if (iterable.is(V::Iterator))
        return iterable;
    if (!iterable.is(V::Range))
        return V::iterator(TRY(items(iterable)));
    return V::iterator(iterable.bounds());
}

V make_list(const Arguments& elements, bool is_array) {
    std::vector<V> values(elements.size());
    for (size_t position = 0; position < values.size(); ++position)
        values[position] = elements[position];
    // An array holds values of one type: one of several kinds, which rustc refuses, is not taken for a Copy one.
    const bool copied = is_array && std::ranges::all_of(values, [&](const V& value) {
                            return value.is_copied() && value.kind() == values.front().kind();
                        });
    V list = values.empty() ? V(Items()) : V(std::move(values));
    list.list().set_room(list.list().size());
    if (copied)
        list.mark_copied();
    return list;
}

} // namespace

// The library's type of `parse` errors comes last, after the program's, which cannot name it.
Vm::Vm(Image image, Host& host) : image_(std::move(image)), host_(host) {
    image_.program.types.push_back(parse_fault_type());
}

// Many values, each within its bound, can together take all the memory there is. While a script runs, the first
// allocation that finds the heap used up is served from a reserve, and every step of the program becomes one that
// panics: the step under way finishes, the next one panics, and the unwinding frees what the script held. Nothing is
// tested for it in the meantime. Only an allocation larger than the reserve, or more of them than it holds before
// that step, ends the process where it stands.
class Vm::HeapGuard {
public:
    static constexpr size_t RESERVE_BYTES = size_t{4} << 20;

    explicit HeapGuard(Vm& vm) : vm_(vm), reserve_(::operator new(RESERVE_BYTES)), outer_(current_) {
        current_ = this;
        previous_ = std::set_new_handler(on_heap_used_up);
    }
    HeapGuard(const HeapGuard&) = delete;

    ~HeapGuard() {
        std::set_new_handler(previous_);
        current_ = outer_;
        if (reserve_)
            ::operator delete(reserve_, RESERVE_BYTES);
    }

private:
    // Called by `new` for as long as the heap refuses; it returns to have the allocation tried again.
    static void on_heap_used_up() {
        HeapGuard& guard = *current_;
        if (!guard.reserve_)
            guard.vm_.give_up_for_memory();
        ::operator delete(std::exchange(guard.reserve_, nullptr), RESERVE_BYTES);
        for (Step& step : guard.vm_.image_.steps)
            step.action = Action::HeapUsedUp;
    }

    static inline HeapGuard* current_ = nullptr;

    Vm& vm_;
    void* reserve_;
    HeapGuard* outer_; // a script run by a test that runs inside another
    std::new_handler previous_ = nullptr;
};

// Writes the panic with nothing allocated. Only a step that native code does can take so much memory at once; the
// inner loop's own allocations are small. After `main` has ended, the panic is written as no function's.
void Vm::give_up_for_memory() {
    base::FixedText<512> text;
    if (top_->routine)
        text.append("'{}' içinde ", image_.program.funcs[top_->routine - image_.routines.data()].name);
    text.append("panik");
    if (performing_.second == top_ && top_->routine) // or native code has called a closure since
        text.append(" ({}. satır)", image_.lines[performing_.first - image_.steps.data()]);
    text.append(": {}\n", HEAP_USED_UP);
    host_.write(text.view(), true);
    host_.exit(PANIC_STATUS);
}

int Vm::run() {
    const uint32_t main = image_.program.main;
    const HeapGuard guard(*this);
    struct Installed {
        OwnComparisons* outer;
        ~Installed() { own_comparisons = outer; }
    } const installed{std::exchange(own_comparisons, has_own_comparisons_ ? this : nullptr)};
    struct InstalledClones {
        OwnClones* outer;
        ~InstalledClones() { own_clones = outer; }
    } const installed_clones{std::exchange(own_clones, has_own_clones_ ? this : nullptr)};
    Result<V> outcome = call(main, {}, {});
    if (outcome && !deref(*outcome).is_variant(code::RESULT, code::ERR))
        return 0;

    if (outcome) {
        host_.write("hata: " + show(deref(*outcome).fields()[0], Style::Debug).value_or("?") + "\n", true);
        return 1;
    }

    const Trap& trap = outcome.error();
    if (trap.kind() == Trap::Exit)
        return static_cast<int32_t>(trap.payload.integer());

    const auto [func, line] = *trapped_at_;
    const std::string& name = image_.program.funcs[func].name;
    host_.write(base::format("'{}' içinde panik ({}. satır): {}\n", name, line, trap.payload.text()), true);
    return PANIC_STATUS;
}

Result<void> Vm::show(const V& value, Style style, std::string& out) const {
    return Printer(image_.program.types, out).show(value, style);
}

Result<std::string> Vm::show(const V& value, Style style) const {
    std::string text;
    TRY(show(value, style, text));
    return text;
}

Result<V> Vm::user_display(const V& value) {
    const V& self = deref(value);
    const auto func = self.has_named_type() ? script_method(fmt_, self) : std::nullopt;
    if (!func)
        return value;

    const V formatter("");
    TRY(call(*func, {}, {&self, &formatter}));
    return formatter;
}

// The one way in which the machine calls a method that the program wrote for its own type.
Result<std::optional<V>> Vm::call_own(Selector& selector, const V& value, const V* other) {
    const V& self = deref(value);
    const auto func = self.has_named_type() ? script_method(selector, self) : std::nullopt;
    if (!func)
        return std::nullopt;
    if (other)
        return TRY(call(*func, {}, {&self, other}));
    return TRY(call(*func, {}, {&self}));
}

Result<std::optional<V>> Vm::own_clone(const V& value) {
    const V& self = deref(value);
    const auto func = self.has_named_type() ? script_method(clone_, self) : std::nullopt;
    if (!func)
        return std::nullopt;
    if (self.shape().has(V::Shape::IS_COPY))
        return panic(base::format("'{}' hem Copy hem kendi 'clone' yöntemini yazıyor: onu tutan bir değerin klonu "
                                  "Rust'ta kimi yerde o 'clone'u çağırır, kimi yerde değeri kopyalar",
                                  kind_name(self, types())));
    return TRY(call(*func, {}, {&self}));
}

Result<std::optional<V>> Vm::own_debug(const V& value) {
    const auto func = value.has_named_type() ? script_method(debug_fmt_, value) : std::nullopt;
    if (!func)
        return std::nullopt;
    const V formatter("");
    TRY(call(*func, {}, {&value, &formatter}));
    return formatter;
}

namespace {

// What an iterator's own method gives: the payload of a `Some`, or nothing for a `None`.
Result<std::optional<V>> element_in(const V& answer, std::string_view method) {
    const V& option = deref(answer);
    if (option.is_variant(code::OPTION, code::SOME))
        return option.fields()[0];
    if (!option.is_enum(code::OPTION))
        return panic(base::format("'{}' bir Option vermeli", method));
    return std::nullopt;
}

} // namespace

Result<std::optional<V>> Vm::own_next(const V& self, bool from_the_back) {
    Selector& method = from_the_back ? next_back_ : next_;
    const auto answer = TRY(call_own(method, self));
    if (!answer)
        return std::nullopt;
    return element_in(*answer, method.name);
}

Result<std::optional<std::optional<V>>> Vm::own_nth(const V& self, uint64_t count) {
    const V place = size_value(count);
    const auto answer = TRY(call_own(nth_, self, &place));
    if (!answer)
        return std::nullopt;
    return TRY(element_in(*answer, nth_.name));
}

Result<void> Vm::check_library_walk(const V& value) {
    for (Selector& fold : folds_) {
        if (script_method(fold, deref(value)))
            return panic(base::format("'{}' kendi '{}' yöntemini yazıyor, ki Rust'ın yineleyicileri onu çağırır, "
                                      "buradakiler çağırmaz: öğeleri bir 'for' ile alın",
                                      kind_name(deref(value), types()), fold.name));
    }
    return {};
}

Result<V> Vm::own_walk(const V& value) {
    if (iterates(value))
        return own_iterator(*this, value);
    if (const auto made = TRY(call_own(into_iter_, value)))
        return iterates(*made) ? own_iterator(*this, *made) : iterate(deref(*made));
    return iterate(deref(value));
}

std::optional<uint32_t> Vm::own_comparison(Selector& selector, const V& self) {
    const auto func = script_method(selector, self);
    return func && takes(*func, 2) ? func : std::nullopt;
}

Result<bool> Vm::own_bool(uint32_t func, const V& left, const V& right) {
    return deref(TRY(call(func, {}, {&left, &right}))).integer() != 0;
}

// Rust's own comparisons take two values of one type; a value of another is compared as the machine compares it.
Result<std::optional<bool>> Vm::own_test(code::Operator comparison, const V& left, const V& wrapped_right) {
    using code::Operator;
    const V& self = deref(left);
    const V& right = deref(wrapped_right);
    if (!self.has_named_type() || right.kind() != self.kind() || right.shape().type() != self.shape().type())
        return std::nullopt;
    if (comparison == Operator::Equal || comparison == Operator::NotEqual) {
        const bool negated = comparison == Operator::NotEqual;
        if (const auto func = negated ? own_comparison(ne_, self) : std::nullopt)
            return TRY(own_bool(*func, self, right));
        if (const auto func = own_comparison(eq_, self))
            return TRY(own_bool(*func, self, right)) != negated;
        return std::nullopt;
    }
    const size_t test = size_t{std::to_underlying(comparison)} - std::to_underlying(Operator::Less);
    if (test >= tests_.size())
        return std::nullopt;
    if (const auto func = own_comparison(tests_[test], self))
        return TRY(own_bool(*func, self, right));
    // `partial_cmp` alone: an answer of `None` holds for none of them.
    const auto func = own_comparison(partial_cmp_, self);
    if (!func)
        return std::nullopt;
    const V answer = deref(TRY(call(*func, {}, {&self, &right})));
    if (!answer.is_enum(code::OPTION) || answer.fields().size() != 1)
        return false;
    const auto order = static_cast<Order>(deref(answer.fields()[0]).shape().variant());
    return comparison == Operator::Less          ? order == Order::Less
           : comparison == Operator::Greater     ? order == Order::Greater
           : comparison == Operator::LessOrEqual ? order != Order::Greater
                                                 : order != Order::Less;
}

Result<std::optional<Order>> Vm::own_order(const V& left, const V& right, OrderKind kind) {
    const V& self = deref(left);
    const auto func =
        self.has_named_type() ? own_comparison(kind == OrderKind::Total ? cmp_ : partial_cmp_, self) : std::nullopt;
    if (!func)
        return std::nullopt;
    V answer = deref(TRY(call(*func, {}, {&self, &right})));
    if (kind == OrderKind::Partial) {
        if (!answer.is_enum(code::OPTION) || answer.fields().size() != 1)
            return answer.is_variant(code::OPTION, code::NONE) ? Order::Unordered : Order::Equal;
        answer = deref(answer.fields()[0]);
    }
    if (!answer.is_enum(code::ORDERING))
        return Order::Equal;
    return static_cast<Order>(answer.shape().variant());
}

Result<void> Vm::check_hashed_key(const V& wrapped_key) {
    const V& key = deref(wrapped_key);
    if (!has_own_hash_ || !(key.has_named_type() || key.is(V::List) || key.is(V::Tuple)))
        return {};
    if (const auto func = key.has_named_type() ? script_method(hash_, key) : std::nullopt; func && takes(*func, 2))
        return panic(base::format("'{}' kendi 'hash' yöntemiyle HashMap ya da HashSet anahtarı olamaz: makinenin "
                                  "özeti onu izleyemez",
                                  image_.program.types[key.shape().type()].name));
    const Descent descent;
    TRY(descent.check());
    for (const V& part : key.is(V::List) ? key.list().view() : key.fields())
        TRY(check_hashed_key(part));
    return {};
}

Result<std::optional<std::string>> Vm::seen_order(const V& wrapped, bool by_lt) {
    const V& value = deref(wrapped);
    if (image_.program.seen.empty() || !(value.has_named_type() || value.is(V::List) || value.is(V::Tuple)))
        return std::nullopt;
    if (value.has_named_type()) {
        for (Selector* method : by_lt ? std::initializer_list<Selector*>{&tests_[0], &partial_cmp_}
                                      : std::initializer_list<Selector*>{&cmp_}) {
            const auto func = script_method(*method, value);
            const auto seen = func ? std::ranges::find(image_.program.seen, *func, &code::SeenComparison::func)
                                   : image_.program.seen.end();
            if (seen != image_.program.seen.end())
                return base::format("'{}' yöntemini Rust'ınkinden başka sırada ve sayıda çağırır; bu çağrılar "
                                    "görülür: {}",
                                    image_.program.funcs[*func].name, seen->why);
        }
    }
    const Descent descent;
    TRY(descent.check());
    for (const V& part : value.is(V::List) ? value.list().view() : value.fields()) {
        if (auto seen = TRY(seen_order(part, by_lt)))
            return seen;
    }
    return std::nullopt;
}

std::unexpected<Trap> Vm::wrong_arity(uint32_t func, size_t count, size_t leading) const {
    const code::Func& callee = image_.program.funcs[func];
    const std::string name = callee.name.starts_with("closure#") ? "kapanış" : base::format("'{}'", callee.name);
    const uint32_t arity = image_.routines[func].arity;
    return panic(base::format("{} {} argüman ister, {} verildi", name, arity - leading, count - leading));
}

// Gives the value that the step yields; for a jump, whether it is taken.
Result<V> Vm::perform(Step& step, Operands frame) {
    const V& left = frame[step.left];
    const V& right = frame[step.right];
    switch (step.action) {
    case Action::Copy: return clone_deep(left);
    case Action::NewText: return V(std::string_view(left.text()));
    case Action::BoxLocal: return left.is(V::Ref) && left.holder() == V::Holder::Borrow ? left : V::reference(left);
    case Action::Swap: return std::exchange(frame.registers[step.left], frame[step.result]);
    case Action::StoreCell:
        if (V& local = frame.registers[step.result]; local.is(V::Ref))
            local.set_content(left);
        else
            local = left;
        return V();
    case Action::StoreRef:
        if (!left.is(V::Ref))
            return panic("*x = ... için değiştirilebilir başvuru gerekir (&mut)");
        // What a reference points at keeps its type, as a local does.
        left.set_content(TRY(keeping_type(right, left.place().content())));
        return V();

    case Action::Neg: return operate(step.action, left);
    case Action::Cast: return step.cast.like_local() ? keeping_type(left, deref(right)) : cast(left, step.cast);
    case Action::Not: return operate(step.action, left);
    case Action::IsVariant: return V(deref(left).shape().matches(step.shape));
    case Action::GetField: return get_field(step, deref(left));
    case Action::SetField: return set_field(step, deref(left), right);
    case Action::Index: return indexed(left, right);
    case Action::SetIndex: {
        if (deref(left).has_named_type() && TRY(own_set_index(left, right, frame[step.result])))
            return V();
        V value = frame[step.result];
        if (value.is_inferred_int())
            value = TRY(keeping_type(value, index(left, right).value_or(V())));
        return set_index(left, right, std::move(value)).transform([] { return V(); });
    }
    case Action::Unpack:
        return unpack(deref(left), {frame.registers + step.result, step.count}, step.index).transform([] {
            return V();
        });

    case Action::MakeList: return make_list(arguments(step, frame), step.index == code::MAY_BE_COPY);
    case Action::MakeRange: return make_range(left, right, step.index);
    case Action::Repeat: return repeat(left, right, step.index == code::MAY_BE_COPY);
    // `for i in &mut range` moves the range on itself.
    case Action::IterStart:
        if (deref(left).has_named_type()) [[unlikely]]
            return own_walk(left);
        return left.is(V::Ref) && deref(left).is(V::Range) ? lent(*this, deref(left)) : iterate(deref(left));
    case Action::Format: return format(image_.templates[step.index], arguments(step, frame));
    case Action::Print: return print(left, step.index);

    case Action::CallBuiltin: return builtin(image_.selectors[step.index], arguments(step, frame));
    case Action::Call: return panic(TOO_MANY_CALLS);
    case Action::CallValue: {
        const V& callee = deref(left);
        const size_t count = callee.is(V::Fn) ? callee.fields().size() + step.count : 0;
        if (callee.is(V::Fn) && !takes(callee.shape().type(), count))
            return wrong_arity(callee.shape().type(), count, callee.fields().size());
        return panic(callee.is(V::Fn) ? TOO_MANY_CALLS : NOT_CALLABLE);
    }
    case Action::Panic: return panic(left.is(V::Str) ? left.text() : "");
    case Action::Try:
        if (!deref(left).is_enum(code::OPTION) && !deref(left).is_enum(code::RESULT))
            return panic("? yalnızca Option ve Result ile kullanılır");
        return deref(left).fields()[0];

    case Action::Add:
    case Action::Subtract:
    case Action::Multiply:
    case Action::Divide:
    case Action::Remainder:
    case Action::Binary: return operate(step, left, right);             // a comparison is `binary`'s
    default: return binary(step.op, left, right, image_.program.types); // also the jumps that compare
    }
}

// Finds a named field, and has the step remember where it was.
Result<size_t> Vm::find_field(Step& step, const V& owner) {
    const std::string_view name = image_.const_str(step.index);
    const auto names = field_names(image_.program.types, owner);
    const auto found = std::ranges::find(names, name);
    if (found == names.end())
        return panic(base::format("'{}' alanı yok", name));
    return step.remember(owner, found - names.begin());
}

Result<V> Vm::get_field(Step& step, const V& owner) {
    if (owner.has_named_type())
        return owner.fields()[TRY(find_field(step, owner))];

    const std::string_view name = image_.const_str(step.index);
    if (!owner.is(V::Tuple))
        return panic(base::format("'{}' alanı okunamaz", name));

    const size_t position = TRY_OR(base::parse<size_t>(name), panic("demet alanı sayı olmalı"));
    if (position >= owner.fields().size())
        return panic("demet alanı yok");
    return owner.fields()[step.remember(owner, position)];
}

Result<V> Vm::set_field(Step& step, const V& owner, V value) {
    if (!owner.has_named_type() && !owner.is(V::Tuple))
        return panic("alan atanamaz");

    const size_t position = owner.is(V::Tuple) ? base::parse<size_t>(image_.const_str(step.index)).value_or(0)
                                               : TRY(find_field(step, owner));
    if (position < owner.fields().size())
        owner.fields()[step.remember(owner, position)] = TRY(keeping_type(value, owner.fields()[position]));
    return V();
}

Result<V> Vm::format(const Template& text, const Arguments& arguments) {
    std::string out;
    Printer printer(image_.program.types, out, this);
    for (size_t position = 0; const Template::Placeholder& placeholder : text.placeholders) {
        if (position == arguments.size())
            return panic("biçim için yeterli argüman yok");

        if (!placeholder.unsupported.empty())
            return panic(unsupported_spec(placeholder.unsupported));
        const V& argument = arguments[position++];
        if (!placeholder.text_before.empty())
            out += placeholder.text_before;
        TRY(check_text_size(out.size()));
        if (placeholder.uses_own_fmt && deref(argument).has_named_type()) {
            // The text that a type's own `fmt` wrote is shown as it stands: Rust leaves the width to that `fmt`.
            const V shown = TRY(user_display(argument));
            TRY(printer.show(shown, shown.is(V::Str) ? Spec{} : placeholder.spec));
        } else
            TRY(printer.show(argument, placeholder.spec));
    }
    out += text.text_after;
    TRY(check_text_size(out.size()));
    return V(std::move(out));
}

Result<V> Vm::print(const V& value, uint32_t flags) {
    std::string text = TRY(show(value));
    if (flags & code::PRINT_NEWLINE)
        text += '\n';
    host_.write(text, flags & code::PRINT_TO_STDERR);
    return V();
}

} // namespace kovra::zyl::vm

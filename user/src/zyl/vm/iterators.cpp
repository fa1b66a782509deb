// The adapters of lazy iterators and the methods that make them. Each pulls from its source only when it is asked
// for an element, in the order Rust's do, so the closures of a chain run exactly as often as there.
#include "user/src/zyl/vm/iterators.h"

#include <ranges>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {

void StageDeleter::operator()(Stage* stage) const {
    delete stage;
}

namespace {

// The payload of a `Some`, or null.
const V* inside_some(const V& value) {
    return deref(value).is_variant(code::OPTION, code::SOME) ? &deref(value).fields()[0] : nullptr;
}

std::unexpected<Trap> not_from_the_back(std::string_view why) {
    return panic(base::format("yineleyici sondan okunamaz ({})", why));
}

// The number still to come, which walking from the back needs, as Rust's `ExactSizeIterator` gives it.
Result<uint64_t> exact_length(const V& source, std::string_view adapter) {
    const auto exact = extent_of(source).exact;
    if (!exact)
        return not_from_the_back(base::format("'{}' için uzunluğu bilinmeli", adapter));
    return *exact;
}

// Passes over `count` elements of a list or a range at once, which runs nothing; false when they are fewer.
bool pass_over_plainly(const V& source, uint64_t count, bool from_the_back) {
    if (source.is(V::Range)) {
        Bounds& range = source.bounds_to_change();
        const uint64_t length = range.length();
        const uint64_t passed = std::min(count, length);
        if (passed == length && !range.is_endless()) {
            range.start = range.end;
            range.form &= ~Bounds::THROUGH;
        } else if (from_the_back) {
            range.end -= static_cast<int64_t>(passed);
        } else {
            range.start += static_cast<int64_t>(passed);
        }
        return passed == count;
    }
    Cursor& cursor = source.cursor();
    const uint64_t passed = std::min(count, cursor.left);
    cursor.left -= passed;
    if (from_the_back)
        cursor.end -= passed;
    return passed == count;
}

// Pulls `count` elements and drops them; false when the source ends first.
Result<bool> pass_over(const V& source, uint64_t count, bool from_the_back) {
    if (source.is(V::Range) || source.walks_plainly())
        return pass_over_plainly(source, count, from_the_back);
    for (V dropped; count > 0; --count) {
        if (!TRY(from_the_back ? pull_back(source, dropped) : pull(source, dropped)))
            return false;
    }
    return true;
}

bool step_range(Bounds& range, V& element) {
    if (range.length() == 0)
        return false;
    element = range.element(range.start);
    if (range.form & Bounds::THROUGH && range.start == range.end)
        range.form &= ~Bounds::THROUGH; // `a..=a` becomes the empty `a..a`
    else
        ++range.start;
    return true;
}

Result<bool> step_range_back(Bounds& range, V& element) {
    if (range.is_endless())
        return not_from_the_back("sınırsız aralık");
    if (range.length() == 0)
        return false;
    if (range.form & Bounds::THROUGH) {
        element = range.element(range.end);
        if (range.start == range.end)
            range.form &= ~Bounds::THROUGH;
        else
            --range.end;
    } else {
        element = range.element(--range.end);
    }
    return true;
}

Result<bool> step_cursor_back(Cursor& cursor, V& element) {
    if (cursor.counted.is_endless())
        return not_from_the_back("sınırsız aralık");
    if (cursor.left == 0)
        return false;
    const auto position = static_cast<int64_t>(--cursor.end);
    --cursor.left;
    element = cursor.snapshot.empty() ? cursor.counted.element(position) : cursor.snapshot[position];
    return true;
}

// What a closure gives of the elements of a walk is a value of its own, unless it hands on a `&mut` that it was given.
Lent closures_give(Lent given) {
    return given == Lent::Mutable ? Lent::Mutable : Lent::Nothing;
}

// The next element that `keeps` accepts (and may change), sought as Rust's `find` seeks it: by a walk of the source
// that stops there, which a `skip` below passes over as Rust's does for a search.
template <typename Keeps>
Result<bool> search(const V& source, V& element, Keeps&& keeps) {
    if (source.walks_plainly() || !source.is(V::Iterator)) {
        while (TRY(pull(source, element))) {
            if (TRY(keeps(element)))
                return true;
        }
        return false;
    }
    bool found = false;
    TRY(walk(source, [&](const V& each) -> Result<bool> {
        element = each;
        found = TRY(keeps(element));
        return !found;
    }));
    return found;
}

// An adapter with one source and, for most, a closure that it calls on each element.
class OneSource : public Stage {
public:
    OneSource(Vm& vm, V from, V function = {}) : Stage(vm), from_(std::move(from)), function_(std::move(function)) {}

protected:
    [[gnu::always_inline]] Result<V> apply(const V& element) { return vm_.call_function(function_, element); }
    std::vector<V*> sources() override { return {&from_}; }
    V* closure() override { return &function_; }

    V from_;
    V function_;
};

// The adapters that change each element on its own: `map`, `cloned` (a copy, which runs no script code), `copied`
// (a copy of a `Copy` value, and any other itself) and `inspect` (which leaves it as it is).
enum class Change { Map, Clone, Copy, Inspect };

template <Change change>
class EachElement : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;
    Lent lent() override {
        if constexpr (change == Change::Clone || change == Change::Copy)
            return Lent::Nothing;
        else if constexpr (change == Change::Map)
            return closures_give(OneSource::lent());
        else
            return OneSource::lent();
    }

    Result<bool> next(V& element) override {
        if constexpr (change == Change::Map) {
            if (const V* in_place = next_in_place(from_)) {
                element = TRY(apply(*in_place));
                return true;
            }
        }
        return TRY(pull(from_, element)) && TRY(alter(element));
    }

    Result<bool> next_back(V& element) override { return TRY(pull_back(from_, element)) && TRY(alter(element)); }

    // Rust does not trust the length of an `inspect`.
    Extent extent() const override {
        Extent below = extent_of(from_);
        if (change == Change::Inspect)
            below.trusted = Trust::None;
        return below;
    }

    Result<void> walk(Sink sink) override {
        return walk_for(sink, from_, [&](const V& element) -> Result<bool> {
            if constexpr (change == Change::Map) {
                const Result<V> mapped = apply(element); // handed on where it lies
                if (!mapped)
                    return std::unexpected(mapped.error());
                return sink(*mapped);
            } else {
                V altered = element;
                TRY(alter(altered));
                return sink(altered);
            }
        });
    }

private:
    [[gnu::always_inline]] Result<bool> alter(V& element) {
        if constexpr (change == Change::Map)
            element = TRY(apply(element));
        else if constexpr (change == Change::Clone)
            element = TRY(clone_value(element));
        else if constexpr (change == Change::Copy)
            element = TRY(copy_of(element));
        else
            TRY(apply(element));
        return true;
    }
};

// `filter` keeps the elements that the closure accepts, and `filter_map` the payloads of the `Some`s it gives.
template <bool gives_payloads>
class Filtering : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;
    Lent lent() override { return gives_payloads ? closures_give(OneSource::lent()) : OneSource::lent(); }

    Result<bool> next(V& element) override {
        return search(from_, element, [&](V& each) { return keep(each); });
    }

    Result<bool> next_back(V& element) override {
        while (TRY(pull_back(from_, element))) {
            if (TRY(keep(element)))
                return true;
        }
        return false;
    }

    Extent extent() const override {
        const Extent below = extent_of(from_);
        return {.endless = below.endless, .at_most = below.exact ? below.exact : below.at_most};
    }

    // Rust's searches the source for each element it gives, even where it is asked for them one at a time.
    Result<void> walk(Sink sink) override {
        return walk_for(sink.searching(), from_, [&](const V& element) -> Result<bool> {
            if constexpr (gives_payloads) {
                V kept = element;
                return !TRY(keep(kept)) || TRY(sink(kept));
            } else {
                return !truthy(TRY(apply(element))) || TRY(sink(element));
            }
        });
    }

private:
    [[gnu::always_inline]] Result<bool> keep(V& element) {
        V answer = TRY(apply(element));
        if constexpr (gives_payloads) {
            const V* payload = inside_some(answer);
            if (payload)
                element = *payload;
            return payload != nullptr;
        } else {
            return truthy(answer);
        }
    }
};

// Not fused, as in Rust: after a `None` it pulls again when asked again.
class MappingWhile : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;
    Lent lent() override { return closures_give(OneSource::lent()); }

    Result<bool> next(V& element) override {
        if (!TRY(pull(from_, element)))
            return false;
        const V answer = TRY(apply(element));
        const V* payload = inside_some(answer);
        if (payload)
            element = *payload;
        return payload != nullptr;
    }
};

class TakingWhile : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;

    Result<bool> next(V& element) override {
        if (done_ || !TRY(pull(from_, element)))
            return false;
        done_ = !truthy(TRY(apply(element)));
        return !done_;
    }

private:
    bool done_ = false;
};

class SkippingWhile : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;

    Result<bool> next(V& element) override {
        if (started_)
            return pull(from_, element);
        return started_ =
                   TRY(search(from_, element, [&](V& each) -> Result<bool> { return !truthy(TRY(apply(each))); }));
    }

    Extent extent() const override { return {.endless = extent_of(from_).endless}; }

private:
    bool started_ = false;
};

class Enumerating : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;

    Result<bool> next(V& element) override {
        if (!TRY(pull(from_, element)))
            return false;
        element = V::pair(size_value(count_++), std::move(element));
        return true;
    }

    Result<void> walk(Sink sink) override {
        V pair;
        return walk_for(sink, from_,
                        [&](const V& element) { return sink(V::pair_in(pair, size_value(count_++), element)); });
    }

    Result<bool> nth(uint64_t count, V& element) override {
        if (!TRY(nth_of(from_, count, element)))
            return false;
        count_ += count;
        element = V::pair(size_value(count_++), std::move(element));
        return true;
    }

    Result<bool> next_back(V& element) override {
        if (!TRY(pull_back(from_, element)))
            return false;
        const uint64_t left = TRY(exact_length(from_, "enumerate"));
        element = V::pair(size_value(count_ + left), std::move(element));
        return true;
    }

    Extent extent() const override { return extent_of(from_); }

private:
    uint64_t count_ = 0;
};

class Taking : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    Taking(Vm& vm, V from, uint64_t count) : OneSource(vm, std::move(from)), count_(count) {}

    Result<bool> next(V& element) override {
        if (count_ == 0)
            return false;
        --count_;
        return pull(from_, element);
    }

    // What lies past the first `count` is not asked for, as Rust's does not.
    Result<bool> nth(uint64_t count, V& element) override {
        if (count_ > count) {
            count_ -= count + 1;
            return nth_of(from_, count, element);
        }
        if (count_ > 0)
            TRY(nth_of(from_, std::exchange(count_, 0) - 1, element));
        return false;
    }

    // What lies past the first `count` is passed over from the back first.
    Result<bool> next_back(V& element) override {
        if (count_ == 0)
            return false;
        const uint64_t left = TRY(exact_length(from_, "take"));
        const uint64_t beyond = left > count_ ? left - count_ : 0;
        --count_;
        return TRY(pass_over(from_, beyond, true)) && TRY(pull_back(from_, element));
    }

    Extent extent() const override {
        const Extent below = extent_of(from_);
        return {std::min(count_, below.bound().value_or(UINT64_MAX)), false, below.trusted & Trust::Folding};
    }

private:
    uint64_t count_;
};

// Rust's `skip` keeps what it reads by index, and gives a fold a length only over what it reads by index in every
// pull.
Trust skipped(Trust below) {
    return (below & (Trust::FoldIndex | Trust::Index | Trust::Untold)) |
           (keeps(below, Trust::Index) ? Trust::Folding : Trust::None);
}

class Skipping : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    Skipping(Vm& vm, V from, uint64_t count) : OneSource(vm, std::move(from)), count_(count) {}

    Result<bool> next(V& element) override {
        return count_ > 0 ? nth_of(from_, std::exchange(count_, 0), element) : pull(from_, element);
    }

    Result<bool> nth(uint64_t count, V& element) override {
        const uint64_t skipped = std::exchange(count_, 0);
        if (skipped > UINT64_MAX - count) {
            V passed;
            if (!TRY(nth_of(from_, skipped - 1, passed)))
                return false;
            return nth_of(from_, count, element);
        }
        return nth_of(from_, skipped + count, element);
    }

    Result<void> walk(Sink sink) override {
        if (count_ > 0 && sink.consuming() == Consuming::Pulling) {
            V first;
            if (!TRY(nth_of(from_, std::exchange(count_, 0), first)) || !TRY(sink(first)))
                return {};
        }
        V passed;
        if (count_ > 0 && !TRY(nth_of(from_, std::exchange(count_, 0) - 1, passed)))
            return {};
        return walk_for(sink, from_, [&](const V& element) { return sink(element); });
    }

    Result<bool> next_back(V& element) override {
        const uint64_t left = TRY(exact_length(from_, "skip"));
        return left > count_ && TRY(pull_back(from_, element));
    }

    Extent extent() const override {
        Extent below = extent_of(from_);
        if (below.exact)
            below.exact = *below.exact > count_ ? *below.exact - count_ : 0;
        below.trusted = skipped(below.trusted);
        return below;
    }

private:
    uint64_t count_;
};

// The first element, and then every `stride`th, each reached by pulling the ones between.
class Stepping : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    Stepping(Vm& vm, V from, uint64_t stride) : OneSource(vm, std::move(from)), stride_(stride) {}

    Result<bool> next(V& element) override {
        const uint64_t between = std::exchange(first_, false) ? 0 : stride_ - 1;
        return nth_of(from_, between, element);
    }

    Result<bool> next_back(V& element) override {
        const uint64_t rest = TRY(exact_length(from_, "step_by")) % stride_;
        const uint64_t beyond = first_ ? (rest == 0 ? stride_ - 1 : rest - 1) : rest;
        return TRY(pass_over(from_, beyond, true)) && TRY(pull_back(from_, element));
    }

    Extent extent() const override {
        Extent below = extent_of(from_);
        if (below.exact) {
            const uint64_t left = *below.exact;
            below.exact = first_ ? (left == 0 ? 0 : 1 + (left - 1) / stride_) : left / stride_;
        }
        // Rust counts on it when it folds, and only over what it reads by index in every pull.
        below.trusted = keeps(below.trusted, Trust::Index) ? Trust::Folding : Trust::None;
        return below;
    }

private:
    uint64_t stride_;
    bool first_ = true;
};

class Reversing : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;

    Result<bool> next(V& element) override { return pull_back(from_, element); }
    Result<bool> next_back(V& element) override { return pull(from_, element); }
    Extent extent() const override {
        Extent below = extent_of(from_);
        below.trusted = below.trusted & Trust::Folding;
        return below;
    }
};

class Fusing : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;

    Result<bool> next(V& element) override {
        done_ = done_ || !TRY(pull(from_, element));
        return !done_;
    }

    Result<bool> nth(uint64_t count, V& element) override {
        done_ = done_ || !TRY(nth_of(from_, count, element));
        return !done_;
    }

    Result<void> walk(Sink sink) override {
        if (done_)
            return {};
        bool going = true;
        TRY(walk_for(sink, from_, [&](const V& element) -> Result<bool> { return going = TRY(sink(element)); }));
        done_ = going; // the walk came to the end
        return {};
    }

    Result<bool> next_back(V& element) override {
        done_ = done_ || !TRY(pull_back(from_, element));
        return !done_;
    }

    Extent extent() const override { return extent_of(from_); }

private:
    bool done_ = false;
};

// The first source to its end, which is then not asked again, and then the second.
class Chaining : public Stage {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    Chaining(Vm& vm, V first, V second) : Stage(vm), first_(std::move(first)), second_(std::move(second)) {}

    Result<bool> next(V& element) override {
        if (!first_done_ && TRY(pull(first_, element)))
            return true;
        first_done_ = true;
        return !second_done_ && TRY(pull(second_, element));
    }

    // The first side is pulled from, one by one, and the second is asked for its `nth`, as Rust's are.
    Result<bool> nth(uint64_t count, V& element) override {
        if (!first_done_) {
            uint64_t passed = 0;
            while (passed < count && TRY(pull(first_, element)))
                ++passed;
            if (passed == count && TRY(pull(first_, element)))
                return true;
            count -= passed;
            first_done_ = true;
        }
        return !second_done_ && TRY(nth_of(second_, count, element));
    }

    Result<void> walk(Sink sink) override {
        bool going = true;
        auto each = [&](const V& element) -> Result<bool> { return going = TRY(sink(element)); };
        if (!first_done_) {
            TRY(walk_for(sink, first_, each));
            if (!going)
                return {};
            first_done_ = true;
        }
        return second_done_ ? Result<void>() : walk_for(sink, second_, each);
    }

    Result<bool> next_back(V& element) override {
        if (!second_done_ && TRY(pull_back(second_, element)))
            return true;
        second_done_ = true;
        return !first_done_ && TRY(pull_back(first_, element));
    }

    Extent extent() const override {
        const Extent first = first_done_ ? Extent{0, false, Trust::Indexed} : extent_of(first_);
        const Extent second = second_done_ ? Extent{0, false, Trust::Indexed} : extent_of(second_);
        const bool both = first.exact && second.exact;
        return {both ? std::optional(*first.exact + *second.exact) : std::nullopt, first.endless || second.endless,
                first.trusted & second.trusted & Trust::Folding};
    }

private:
    std::vector<V*> sources() override { return {&first_, &second_}; }

    V first_;
    V second_;
    bool first_done_ = false;
    bool second_done_ = false;
};

// Where Rust trusts both lengths it pulls as many pairs as the shorter side holds; otherwise it pulls from the first
// side, then from the second, and stops at the first that has ended. It trusts them in every pull when it reads both
// sides by index, and in a fold when both lengths are exact or both sides are read by index then.
class Zipping : public Stage {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    Zipping(Vm& vm, V first, V second) : Stage(vm), first_(std::move(first)), second_(std::move(second)) {
        pairs_ = counted_pairs(Consuming::Searching);
    }

    Result<bool> next(V& element) override {
        if (pairs_ && (*pairs_)-- == 0) {
            pairs_ = 0;
            return false;
        }
        V left;
        V right;
        if (plainly_) {
            if (!first_.advance(left) || !second_.advance(right))
                return false;
        } else if (!TRY(pull(first_, left)) || !TRY(pull(second_, right))) {
            return false;
        }
        V::pair_in(element, std::move(left), std::move(right));
        return true;
    }

    Result<void> walk(Sink sink) override {
        if (plainly_) {
            for (V pair;;) {
                if (pairs_ && (*pairs_)-- == 0) {
                    pairs_ = 0;
                    return {};
                }
                V left;
                V right;
                if (!first_.advance(left) || !second_.advance(right) ||
                    !TRY(sink(V::pair_in(pair, std::move(left), std::move(right)))))
                    return {};
            }
        }
        if (!pairs_ && sink.consuming() == Consuming::Folding) {
            TRY(told_apart());
            pairs_ = counted_pairs(Consuming::Folding);
        }
        for (V pair; TRY(Zipping::next(pair));) {
            if (!TRY(sink(pair)))
                break;
        }
        return {};
    }

    // The longer side is cut to the length of the shorter from the back, and then both give their last.
    Result<bool> next_back(V& element) override {
        const uint64_t left_count = TRY(exact_length(first_, "zip"));
        const uint64_t right_count = TRY(exact_length(second_, "zip"));
        TRY(pass_over(first_, left_count > right_count ? left_count - right_count : 0, true));
        TRY(pass_over(second_, right_count > left_count ? right_count - left_count : 0, true));
        V left;
        V right;
        const bool pulled_left = TRY(pull_back(first_, left)); // both are asked, as in Rust
        if (!TRY(pull_back(second_, right)) || !pulled_left)
            return false;
        if (pairs_)
            --*pairs_;
        element = V::pair(std::move(left), std::move(right));
        return true;
    }

    Extent extent() const override {
        const Extent left = extent_of(first_);
        const Extent right = extent_of(second_);
        std::optional<uint64_t> exact;
        if (left.bound() && right.bound() && !(left.endless && right.endless))
            exact = std::min(*left.bound(), *right.bound());
        return {pairs_ ? pairs_ : exact, left.endless && right.endless,
                (left.trusted & right.trusted) | ((left.trusted | right.trusted) & Trust::Untold)};
    }

private:
    // Whether Rust counts on both lengths in a fold may hang on a read by index of a side whose elements may not be
    // `Copy`: then what it pulls is not known, and the walk stops rather than pull otherwise than Rust.
    Result<void> told_apart() const {
        const Trust left = extent_of(first_).trusted;
        const Trust right = extent_of(second_).trusted;
        const Trust both = left & right;
        if (!keeps(both, Trust::Folding) && keeps(both, Trust::FoldIndex) && keeps(left | right, Trust::Untold))
            return panic("'zip' kaç kez çektiği bir listenin öğeleri Copy mi değil mi (String mi &str mi, Box mı &Box "
                         "mı) olduğuna bağlı, ki bu bilinmiyor: listenin türünü yazın (Vec<String>, Vec<&str>, "
                         "Vec<Box<i32>> gibi)");
        return {};
    }

    // The number of pairs to come, where Rust counts on it: in a fold, where it trusts both lengths or reads both sides
    // by index when it folds; in any pull, where it reads both by index then.
    std::optional<uint64_t> counted_pairs(Consuming consuming) const {
        const Extent left = extent_of(first_);
        const Extent right = extent_of(second_);
        const Trust both = left.trusted & right.trusted;
        const bool counted = consuming == Consuming::Folding
                                 ? keeps(both, Trust::Folding) || keeps(both, Trust::FoldIndex)
                                 : keeps(both, Trust::Index);
        if (!counted || !left.bound() || !right.bound())
            return std::nullopt;
        return std::min(*left.bound(), *right.bound());
    }

    std::vector<V*> sources() override { return {&first_, &second_}; }

    V first_;
    V second_;
    std::optional<uint64_t> pairs_; // those still to come, when Rust counts them
    // Both sides are walks of lists or ranges, as most are, which give their elements without running script code:
    // a pull from them needs no Result for each side.
    bool plainly_ = first_.walks_plainly() && second_.walks_plainly();
};

// Each element becomes an iterator of its own, which is walked to its end before the next element is pulled: what
// the closure makes of it, or, for `flatten`, the element itself.
template <bool mapped>
class FlatMapping : public OneSource {
public:
    Result<StagePointer> copy() const override { return copied(*this); }
    using OneSource::OneSource;
    Lent lent() override { return closures_give(OneSource::lent()); }

    Result<bool> next(V& element) override { return step(element, front_, back_, false); }
    Result<bool> next_back(V& element) override { return step(element, back_, front_, true); }

private:
    Result<bool> step(V& element, V& near, V& far, bool from_the_back) {
        for (;;) {
            if (!near.is(V::Unit)) {
                if (TRY(from_the_back ? pull_back(near, element) : pull(near, element)))
                    return true;
                near = V();
            }
            V outer;
            if (!TRY(from_the_back ? pull_back(from_, outer) : pull(from_, outer)))
                break;
            if constexpr (mapped)
                near = TRY(iterator_over(vm_, TRY(apply(outer))));
            else
                near = TRY(iterator_over(vm_, outer));
        }
        if (far.is(V::Unit))
            return false;
        if (TRY(from_the_back ? pull_back(far, element) : pull(far, element)))
            return true;
        far = V();
        return false;
    }

    std::vector<V*> sources() override { return {&from_, &front_, &back_}; }

    V front_;
    V back_;
};

// `scan`: the closure gets a `&mut` to the state and each element, and what it gives in a `Some` is the element; not
// fused, as in Rust: after a `None` it pulls again when asked again.
class Scanning : public OneSource {
public:
    Scanning(Vm& vm, V from, V state, V function)
        : OneSource(vm, std::move(from), std::move(function)), state_(std::move(state)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Lent lent() override { return closures_give(OneSource::lent()); }

    Result<bool> next(V& element) override {
        if (!TRY(pull(from_, element)))
            return false;
        const V answer = TRY(vm_.call_function(function_, state_, element));
        const V* payload = inside_some(answer);
        if (payload)
            element = *payload;
        return payload != nullptr;
    }

private:
    std::vector<V*> sources() override { return {&from_, &state_}; }

    V state_;
};

// The closure that the method was given, refused when it is none, as rustc refuses such a program.
Result<V> closure_arg(const Call& call) {
    const V& function = deref(call.arg());
    if (!function.is(V::Fn))
        return call.wrong_kind(0, "kapanış");
    return function;
}

size_t depth_of(const V& source) {
    return source.is(V::Iterator) && !source.walks_plainly() ? source.cursor().stage->depth : 0;
}

// The adapter is made once its arguments are known to be good.
template <typename Adapter, typename... Arguments>
Result<V> adapted(const Call& call, V from, Arguments... arguments) {
    size_t depth = depth_of(from) + 1;
    if constexpr (std::is_same_v<Adapter, Chaining> || std::is_same_v<Adapter, Zipping>)
        depth = std::max(depth, (depth_of(arguments) + ...) + 1);
    if (depth > Descent::MAX_LEVELS)
        return panic("yineleyici zinciri çok uzun");
    StagePointer stage(new Adapter(call.vm, std::move(from), std::move(arguments)...));
    stage->depth = depth;
    return V::iterator(std::move(stage));
}

template <typename Adapter>
Result<V> adapt(const Call& call) {
    V function = TRY(closure_arg(call));
    return adapted<Adapter>(call, TRY(iterator_over(call.self)), std::move(function));
}

template <typename Adapter>
Result<V> adapt_plainly(const Call& call) {
    return adapted<Adapter>(call, TRY(iterator_over(call.self)));
}

Result<uint64_t> any_count(const Call& call) {
    return std::max<int64_t>(TRY(call.int_arg()), 0);
}

template <typename Adapter, Result<uint64_t> (*counted)(const Call&)>
Result<V> adapt_counted(const Call& call) {
    const uint64_t count = TRY(counted(call));
    return adapted<Adapter>(call, TRY(iterator_over(call.self)), count);
}

template <typename Adapter>
Result<V> adapt_two(const Call& call) {
    const V& other = deref(call.arg());
    if (!is_iterable(other) && !call.vm.iterates(other))
        return call.wrong_kind(0, "yinelenebilir değer");
    V second = TRY(iterator_over(call.vm, other));
    return adapted<Adapter>(call, TRY(iterator_over(call.self)), std::move(second));
}

// On an array, `map` is Rust's array method, which runs at once, takes each element by value and gives an array.
Result<V> map(const Call& call) {
    if (!call.self.is(V::List))
        return adapt<EachElement<Change::Map>>(call);
    const Items originals = call.self.list();
    const Closure closure(call);
    std::vector<V> answers;
    answers.reserve(originals.size());
    for (const V& element : originals)
        answers.push_back(TRY(closure(TRY(copy_of(element)))));
    const bool copied = std::ranges::all_of(answers, &V::is_copied);
    V array(std::move(answers));
    if (copied)
        array.mark_copied();
    return array;
}

// The state that `scan` starts from lies in a cell of its own, which the closure changes through its `&mut`.
Result<V> scan(const Call& call) {
    const V& function = deref(call.arg(1));
    if (!function.is(V::Fn))
        return call.wrong_kind(1, "kapanış");
    V state = V::reference(TRY(copy_of(call.arg(0))));
    return adapted<Scanning>(call, TRY(iterator_over(call.self)), std::move(state), function);
}

// A walk of a list or a range passes over the first elements at once, which runs nothing: Rust's would take them at
// the first pull, and no one can tell the difference.
Result<V> skip(const Call& call) {
    const uint64_t count = std::max<int64_t>(TRY(call.int_arg()), 0);
    V from = TRY(iterator_over(call.self));
    if (!from.walks_plainly())
        return adapted<Skipping>(call, std::move(from), count);
    pass_over_plainly(from, count, false);
    from.cursor().trusted = skipped(from.cursor().trusted);
    return from;
}

// Of a list (a slice pattern's last elements are found this way), a reversed list.
Result<V> rev(const Call& call) {
    if (!call.self.is(V::List))
        return adapt_plainly<Reversing>(call);
    return V(std::vector<V>(std::from_range, std::views::reverse(call.self.list().view())));
}

constexpr Native LAZY_ADAPTERS[] = {
    {"map", map},
    {"rev", rev},
    {"filter", adapt<Filtering<false>>},
    {"filter_map", adapt<Filtering<true>>},
    {"map_while", adapt<MappingWhile>},
    {"take_while", adapt<TakingWhile>},
    {"skip_while", adapt<SkippingWhile>},
    {"inspect", adapt<EachElement<Change::Inspect>>},
    {"flat_map", adapt<FlatMapping<true>>},
    {"flatten", adapt_plainly<FlatMapping<false>>},
    {"scan", scan, 2},
    {"enumerate", adapt_plainly<Enumerating>},
    {"fuse", adapt_plainly<Fusing>},
    {"peekable", adapt_plainly<Peeking>},
    {"take", adapt_counted<Taking, any_count>},
    {"skip", skip},
    {"step_by", adapt_counted<Stepping, nonzero_count>},
    {"chain", adapt_two<Chaining>},
    {"zip", adapt_two<Zipping>},
};

} // namespace

Result<void> Stage::walk(Sink sink) {
    for (V element; TRY(next(element));) {
        if (!TRY(sink(element)))
            break;
    }
    return {};
}

Result<bool> Stage::nth(uint64_t count, V& element) {
    for (; count > 0; --count) {
        if (!TRY(next(element)))
            return false;
    }
    return next(element);
}

Result<bool> nth_of(const V& source, uint64_t count, V& element) {
    if (source.is(V::Iterator) && !source.walks_plainly()) {
        const Descent descent;
        TRY(descent.check());
        return source.cursor().stage->nth(count, element);
    }
    return TRY(pass_over(source, count, false)) && TRY(pull(source, element));
}

Result<bool> Stage::next_back(V&) {
    return not_from_the_back("bu uyarlayıcı yalnızca baştan okunur");
}

// Anything else (which only hand-written code can give a loop) has no elements.
Result<bool> pull_from_range(const V& source, V& element) {
    return source.is(V::Range) && step_range(source.bounds_to_change(), element);
}

Result<bool> pull_back(const V& source, V& element) {
    if (source.walks_plainly())
        return step_cursor_back(source.cursor(), element);
    if (source.is(V::Range))
        return step_range_back(source.bounds_to_change(), element);
    if (!source.is(V::Iterator))
        return false;
    const Descent descent;
    TRY(descent.check());
    return source.cursor().stage->next_back(element);
}

Extent extent_of(const V& source) {
    if (source.is(V::Range) || source.walks_plainly()) {
        const bool endless = source.is(V::Range) ? source.bounds().is_endless() : source.cursor().counted.is_endless();
        const uint64_t left = source.is(V::Range) ? source.bounds().length() : source.cursor().left;
        return {endless ? std::nullopt : std::optional(left), endless,
                source.is(V::Range) ? range_trust(source.bounds()) : source.cursor().trusted};
    }
    if (!source.is(V::Iterator))
        return {0, false, Trust::Indexed};
    return source.cursor().stage->extent();
}

namespace {

Lent lent_by(const V& source) {
    if (!source.is(V::Iterator))
        return Lent::Nothing;
    return source.walks_plainly() ? source.cursor().lent : source.cursor().stage->lent();
}

} // namespace

Lent Stage::lent() {
    Lent most = Lent::Nothing;
    for (const V* source : sources())
        most = std::max(most, lent_by(*source));
    return most;
}

V handed(const V& source, V element) {
    V given = some(std::move(element));
    return given.fields()[0].shape().has(V::Shape::IS_COPY) && lent_by(source) == Lent::Nothing
               ? owned(std::move(given))
               : given;
}

// A range is counted through by a walk of its own: an adapter takes it by value in Rust, so nothing sees it again
// unless `by_ref` lent it.
Result<V> iterator_over(const V& wrapped) {
    const V& receiver = deref(wrapped);
    if (receiver.is(V::Iterator))
        return receiver;
    if (receiver.is(V::Range)) {
        V walk = V::iterator(receiver.bounds());
        walk.cursor().trusted = range_trust(receiver.bounds());
        return walk;
    }
    V walk = V::iterator(TRY(items(receiver)));
    if (receiver.is(V::Map))
        walk.cursor().trusted = map_trust(receiver);
    else if (receiver.is(V::Enum)) // an Option or a Result, whose length Rust trusts only when it folds
        walk.cursor().trusted = Trust::Folding;
    return walk;
}

Trust map_trust(const V& map) {
    return map.table().is_key_ordered() ? Trust::Folding : Trust::None;
}

Trust range_trust(const Bounds& range) {
    const bool wide = range.type == IntType::I128 || range.type == IntType::U128;
    return range.characters || wide || range.form & (Bounds::THROUGH | Bounds::ENDLESS) ? Trust::Folding
                                                                                        : Trust::Indexed;
}

namespace {

bool is_text(const V& value) {
    return deref(value).is(V::Str);
}

bool holds_text(const V& element) {
    const V& value = deref(element);
    return is_text(value) || (value.is(V::Tuple) && std::ranges::any_of(value.fields(), is_text));
}

} // namespace

Trust moved_list_trust(const Items& elements, bool owns_texts) {
    const auto copied = [&](const V& element) {
        if (!element.is_copied())
            return false;
        return !owns_texts || !holds_text(element);
    };
    return std::ranges::all_of(elements.view(), copied) ? Trust::Folding | Trust::FoldIndex : Trust::Folding;
}

Trust untold_list_trust(const Items& elements, bool of_texts) {
    const Trust trust = moved_list_trust(elements);
    const bool untold = !of_texts || std::ranges::any_of(elements.view(), holds_text);
    return keeps(trust, Trust::FoldIndex) && untold ? trust | Trust::Untold : trust;
}

Result<uint64_t> nonzero_count(const Call& call) {
    const int64_t count = TRY(call.int_arg());
    if (count <= 0)
        return panic(base::format("'{}' sıfır alamaz", call.name));
    return count;
}

Consuming gathering(const V& source) {
    return keeps(extent_of(source).trusted, Trust::Folding) ? Consuming::Folding : Consuming::Pulling;
}

Result<Items> drain(const V& source, std::string_view consumer, Consuming consuming) {
    if (extent_of(source).endless)
        return panic(consumer.empty() ? std::string("sınırsız yineleyici sonuna kadar okunamaz")
                                      : base::format("sınırsız yineleyicide '{}' hiç bitmez", consumer));
    if (source.walks_plainly()) {
        Cursor& cursor = source.cursor();
        // A snapshot that nothing has been taken from is the list itself.
        if (!cursor.snapshot.empty() && cursor.end == cursor.snapshot.size() && cursor.left == cursor.end) {
            cursor.left = 0;
            return std::move(cursor.snapshot);
        }
    }
    // Room for as many as the walk gives, or, of a filter, for as many as it may give up to a bound, which what it
    // leaves out gives back.
    constexpr uint64_t MAX_ROOM_UNUSED = uint64_t{1} << 16;
    std::vector<V> all;
    const Extent extent = extent_of(source);
    if (extent.exact)
        all.reserve(std::min<uint64_t>(*extent.exact, MAX_ELEMENTS));
    else if (extent.at_most)
        all.reserve(std::min(*extent.at_most, MAX_ROOM_UNUSED));
    TRY(walk(
        source,
        [&](const V& element) -> Result<bool> {
            TRY(check_list_size(all.size() + 1));
            all.push_back(element);
            return true;
        },
        consuming));
    if (!extent.exact && all.capacity() > 2 * all.size())
        all.shrink_to_fit();
    return Items(std::move(all));
}

Result<bool> Peeking::next(V& element) {
    if (!peeked_)
        return pull(from_, element);
    std::optional<V> seen = std::move(*peeked_);
    peeked_.reset();
    if (seen)
        element = std::move(*seen);
    return seen.has_value();
}

Result<bool> Peeking::next_back(V& element) {
    if (peeked_ && !*peeked_)
        return false;
    if (TRY(pull_back(from_, element)))
        return true;
    if (!peeked_ || !*peeked_)
        return false;
    element = std::move(**peeked_);
    peeked_.reset();
    return true;
}

Result<bool> Peeking::nth(uint64_t count, V& element) {
    if (!peeked_)
        return nth_of(from_, count, element);
    std::optional<V> seen = std::move(*peeked_);
    peeked_.reset();
    if (!seen)
        return false;
    if (count > 0)
        return nth_of(from_, count - 1, element);
    element = std::move(*seen);
    return true;
}

Extent Peeking::extent() const {
    Extent below = extent_of(from_);
    if (peeked_ && below.exact)
        below.exact = *below.exact + (*peeked_ ? 1 : 0);
    if (peeked_ && !*peeked_)
        below.exact = 0;
    below.trusted = below.trusted & Trust::Folding;
    return below;
}

Result<void> Peeking::walk(Sink sink) {
    if (peeked_) {
        std::optional<V> seen = std::move(*peeked_);
        peeked_.reset();
        if (!seen || !TRY(sink(*seen)))
            return {};
    }
    return walk_for(sink, from_, [&](const V& element) { return sink(element); });
}

Result<V> Peeking::peek() {
    if (!peeked_) {
        V element;
        peeked_ = TRY(pull(from_, element)) ? std::optional(std::move(element)) : std::nullopt;
    }
    return *peeked_ ? some(**peeked_) : none();
}

namespace {

// A value of the program's own type that implements `Iterator`: each element is what its `next` gives, called only
// when an element is asked for, as Rust calls it. The value is shared with whoever holds it, so that what a `by_ref`
// or a `for x in &mut it` leaves is still there.
class OwnSteps : public Stage {
public:
    OwnSteps(Vm& vm, V self) : Stage(vm), self_(std::move(self)) {}
    Result<StagePointer> copy() const override { return copied(*this); }

    Result<bool> next(V& element) override { return step(element, false); }

    // Only a type that implements `DoubleEndedIterator` has a `next_back`; rustc refuses to walk any other from the
    // back.
    Result<bool> next_back(V& element) override {
        if (!vm_.has_own_next_back(self_))
            return panic(base::format("'{}' sondan okunamaz: DoubleEndedIterator değil ('next_back' yok)",
                                      vm_.types()[self_.shape().type()].name));
        return step(element, true);
    }

    // Its own `nth`, where the type has one.
    Result<bool> nth(uint64_t count, V& element) override {
        auto given = TRY(vm_.own_nth(self_, count));
        if (!given)
            return Stage::nth(count, element);
        if (*given)
            element = **std::move(given);
        return given->has_value();
    }

private:
    Result<bool> step(V& element, bool from_the_back) {
        auto given = TRY(vm_.own_next(self_, from_the_back));
        if (given)
            element = *std::move(given);
        return given.has_value();
    }

    std::vector<V*> sources() override { return {&self_}; }

    V self_;
};

} // namespace

V own_iterator(Vm& vm, const V& self) {
    return V::iterator(StagePointer(new OwnSteps(vm, deref(self))));
}

Result<V> iterator_over(Vm& vm, const V& receiver) {
    if (!vm.iterates(receiver))
        return iterator_over(receiver);
    TRY(vm.check_library_walk(receiver));
    return own_iterator(vm, receiver);
}

V lent(Vm& vm, const V& range) {
    return V::iterator(StagePointer(new Fusing(vm, range)));
}

Result<V> lending(const Call& call) {
    return call.self.is(V::Range) ? lent(call.vm, call.self) : call.self;
}

Result<V> copy_iterator(const V& iterator) {
    return V::iterator(TRY(iterator.cursor().stage->copy()));
}

Result<V> cloning(const Call& call) {
    return adapt_plainly<EachElement<Change::Clone>>(call);
}

Result<V> copying(const Call& call) {
    if (!call.vm.has_copy_values())
        return call.self;
    return adapt_plainly<EachElement<Change::Copy>>(call);
}

Natives lazy_adapters() {
    return LAZY_ADAPTERS;
}

} // namespace kovra::zyl::vm

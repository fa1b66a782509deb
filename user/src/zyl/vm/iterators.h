// Lazy iterators, as Rust's are: a source (a list's snapshot, a range, or another iterator) and a chain of adapters,
// each of which pulls one element from the one below when it is asked for one. A closure of an adapter so runs
// exactly when Rust's would, and a consumer that stops early leaves the rest untouched.
#pragma once

#include "base/try.h"
#include "user/src/zyl/vm/native.h"
#include "user/src/zyl/vm/operations.h"

namespace kovra::zyl::vm {

// What an adapter knows of the number of elements still to come without running any script code.
struct Extent {
    std::optional<uint64_t> exact; // as Rust's `len` gives it
    bool endless = false;          // an endless range, through adapters that keep every element or more
    // Where Rust trusts the length, `zip` pulls only as many pairs as the shorter side holds.
    Trust trusted = Trust::None;
    // Of a walk that may leave elements out (`filter`): how many it gives at most, where that is known.
    std::optional<uint64_t> at_most{};

    // The number that Rust can count on, with an endless one as the greatest.
    std::optional<uint64_t> bound() const { return endless ? std::optional(UINT64_MAX) : exact; }
};

// How a consumer takes the elements: it folds over all of them (`collect`, `count`, `sum`, `for_each`), which lets a
// `zip` below count on lengths that Rust trusts only then, or it may stop at any (`find`, `any`, `nth`, a `for`). Of
// those that may stop, some pull one at a time with `next` (a `collect` that Rust gives no length, the first element
// of `max`), which a `skip` tells from the others: Rust's passes over what it skips with one `nth` of the last of them
// for a fold or a search, and of the first it gives for a `next`.
enum class Consuming { Searching, Folding, Pulling };

// What a walk gives each element to: true to go on. A reference to a callable, which must outlive it.
class Sink {
public:
    template <typename Each>
    explicit Sink(Each& each, Consuming consuming)
        : each_(&each), call_([](void* each, const V& element) { return (*static_cast<Each*>(each))(element); }),
          consuming_(consuming) {}

    Result<bool> operator()(const V& element) const { return call_(each_, element); }
    Consuming consuming() const { return consuming_; }
    // The same sink, for an adapter that searches its source for each element even when it is pulled from.
    Sink searching() const {
        Sink search = *this;
        if (consuming_ == Consuming::Pulling)
            search.consuming_ = Consuming::Searching;
        return search;
    }

private:
    void* each_;
    Result<bool> (*call_)(void*, const V&);
    Consuming consuming_;
};

// One adapter. It pulls from its sources, which are iterators or ranges shared with whoever else holds them, as a
// `by_ref` in Rust is.
class Stage {
public:
    explicit Stage(Vm& vm) : vm_(vm) {}
    virtual ~Stage() = default;

    // A copy with copies of its sources, for `clone`, and of what its closures keep of their own.
    virtual Result<StagePointer> copy() const = 0;

    virtual Result<bool> next(V& element) = 0;
    virtual Result<bool> next_back(V& element);
    // The element `count` places on, as Rust's `nth`: the adapters whose `nth` Rust passes on pass it on, so that a
    // program's own `nth` below them runs where it runs there. The others take `count` elements and then the next.
    virtual Result<bool> nth(uint64_t count, V& element);
    // Gives the elements to `sink` until it answers false, as many calls of `next` would; an adapter that maps each
    // element on its own does it in one loop, rather than in a call through the chain for each.
    virtual Result<void> walk(Sink sink);
    virtual Extent extent() const { return {}; }
    // Only a `peekable` answers `peek`.
    virtual class Peeking* peeking() { return nullptr; }
    // What the elements may be of what a source walks (`iter_mut().rev()` lends its places).
    virtual Lent lent();

    // How many adapters lie below, this one included: a chain is made no longer than a pull can go.
    size_t depth = 1;

protected:
    Stage(const Stage&) = default;

    // Made by `copy`, which then copies what `sources` points to, and the closure that `closure` points to.
    template <typename Self>
    static Result<StagePointer> copied(const Self& self);
    virtual std::vector<V*> sources() = 0;
    virtual V* closure() { return nullptr; }

    Vm& vm_;
};

// The elements of a source, one at a time. A source is a Range (which it moves on, as `next` does), or an Iterator.
Result<bool> pull_from_range(const V& source, V& element);
Result<bool> pull_back(const V& source, V& element);

// The next element of a walk of a list's snapshot, read where it lies; null for any other source, and at the end.
[[gnu::always_inline]] inline const V* next_in_place(const V& source) {
    if (!source.walks_plainly())
        return nullptr;
    Cursor& cursor = source.cursor();
    if (cursor.left == 0 || cursor.snapshot.empty())
        return nullptr;
    return &cursor.snapshot[cursor.end - cursor.left--];
}

// Inline, for each adapter pulls through it once for every element.
[[gnu::always_inline]] inline Result<bool> pull(const V& source, V& element) {
    if (source.walks_plainly()) [[likely]]
        return source.advance(element);
    if (source.is(V::Iterator)) {
        const Descent descent; // the adapters of a long chain, or of chains pulled by each other's closures
        TRY(descent.check());
        return source.cursor().stage->next(element);
    }
    return pull_from_range(source, element);
}
Extent extent_of(const V& source);
// `nth` of a source; of a list or a range, it passes over the first `count` at once.
Result<bool> nth_of(const V& source, uint64_t count, V& element);

// What a consumer hands to the program: `Some` of an element, which is a value of its own, and so one of a `Copy`
// value is `Copy`, unless the walk lends the elements, as `iter` and `iter_mut` do.
V handed(const V& source, V element);
inline V handed(const V& source, std::optional<V> element) {
    return element ? handed(source, *std::move(element)) : none();
}

// Calls `each` with the elements that are left, in order, until it answers false. The snapshot of a list is read
// where its elements lie, and the walk moves on as it goes, so that a consumer that stops early leaves the rest.
// An adapter that Rust's `fold` passes on to the one below passes `consuming` on too.
template <typename Each>
Result<void> walk(const V& source, Each&& each, Consuming consuming = Consuming::Searching) {
    if (source.walks_plainly() && !source.cursor().snapshot.empty()) {
        Cursor& cursor = source.cursor();
        const Items held = cursor.snapshot; // whatever `each` does to the list
        while (cursor.left > 0) {
            Result<bool> going;
            [[clang::always_inline]] going = each(held.begin()[cursor.end - cursor.left--]);
            if (!TRY(std::move(going)))
                break;
        }
        return {};
    }
    // A count through a range needs no Result for each element.
    if (source.walks_plainly()) {
        for (V element; source.advance(element);) {
            Result<bool> going;
            [[clang::always_inline]] going = each(element);
            if (!TRY(std::move(going)))
                break;
        }
        return {};
    }
    if (source.is(V::Iterator)) {
        const Descent descent;
        TRY(descent.check());
        return source.cursor().stage->walk(Sink(each, consuming));
    }
    for (V element; TRY(pull(source, element));) {
        Result<bool> going;
        [[clang::always_inline]] going = each(element);
        if (!TRY(std::move(going)))
            break;
    }
    return {};
}

// A walk of an adapter's source, for a sink that takes the elements as its consumer does.
template <typename Each>
Result<void> walk_for(const Sink& sink, const V& source, Each&& each) {
    return walk(source, std::forward<Each>(each), sink.consuming());
}

// A walk by a consumer that folds over every element.
template <typename Each>
Result<void> fold_over(const V& source, Each&& each) {
    return walk(source, std::forward<Each>(each), Consuming::Folding);
}

// A walk by a consumer that takes the first element as `next` does and folds over the rest, as Rust's `reduce`, and
// `max` and `min` through it, do.
template <typename Each>
Result<void> reduce_over(const V& source, Each&& each) {
    bool empty = true;
    bool going = true;
    TRY(walk(
        source,
        [&](const V& element) -> Result<bool> {
            empty = false;
            going = TRY(each(element));
            return false;
        },
        Consuming::Pulling));
    if (empty || !going)
        return {};
    return fold_over(source, each);
}

// An iterator over what a method is called on: the receiver itself when it is an Iterator, or else a walk of its
// elements (a count of a range's).
Result<V> iterator_over(const V& receiver);

// The same, where the receiver may be of the program's own type that implements `Iterator`, whose `next` then gives
// the elements.
Result<V> iterator_over(Vm& vm, const V& receiver);
// A walk of such a value, which calls its `next` for each element.
V own_iterator(Vm& vm, const V& self);

// `by_ref`: an iterator that pulls from the receiver itself, which of a range is the range.
Result<V> lending(const Call& call);
V lent(Vm& vm, const V& range);

// A method whose result Rust gives as an iterator (`chars`, `split`, `keys`): the elements that it lists, walked.
// Rust knows the length of some of them only by walking (`chars`, `split`, `lines`): they are not trusted.
template <Native::Function method, Trust trusted = Trust::Indexed>
Result<V> walked(const Call& call) {
    V walk = V::iterator(TRY(items(TRY(method(call)))));
    walk.cursor().trusted = trusted;
    return walk;
}

// Rust trusts the length of a walk of a `BTreeMap` or `BTreeSet` when it folds, and never that of a `HashMap`'s.
Trust map_trust(const V& map);
// Rust reads a range of integers within 64 bits by index, and trusts the length of an inclusive or endless one, or
// one of characters or of 128-bit integers, when it folds.
Trust range_trust(const Bounds& range);
// The `into_iter` of a `Vec` or an array: Rust reads it by index when it folds if its elements are `Copy`, and
// otherwise only trusts its length then. A text is a `&str`, which is `Copy`, unless the compiler knows that the
// list's texts are `String`s.
Trust moved_list_trust(const Items& elements, bool owns_texts = false);
// That of the `into_iter` of a list whose texts, where it holds any, are not told to be `String`s or `&str`s; not
// `of_texts`, of a list whose elements may be values that are not `Copy` or `&`s to them, whatever they hold.
Trust untold_list_trust(const Items& elements, bool of_texts = true);

// A step or a size that Rust refuses when it is 0 (`step_by`, `windows`, `chunks`): a panic that names the method.
Result<uint64_t> nonzero_count(const Call& call);

// `clone` of an iterator with adapters.
Result<V> copy_iterator(const V& iterator);

// `cloned` of a sequence: a lazy copy of each element.
Result<V> cloning(const Call& call);
// `copied` of a sequence: as lazily, a copy of each `Copy` element; of a program without such values, the sequence.
Result<V> copying(const Call& call);

// How Rust's `collect` into a `Vec` (and `extend`, and a `BTreeMap`'s or `BTreeSet`'s `collect`) takes the elements:
// as a fold where it trusts the length, and else one by one.
Consuming gathering(const V& source);

// Every element that is left, for a consumer that needs them all and takes them as it says; an endless iterator is
// refused by name.
Result<Items> drain(const V& source, std::string_view consumer, Consuming consuming = Consuming::Folding);

template <typename Self>
Result<StagePointer> Stage::copied(const Self& self) {
    StagePointer twin(new Self(self));
    for (V* source : twin->sources())
        *source = TRY(clone_deep(*source));
    if (V* function = twin->closure())
        *function = TRY(clone_deep(*function));
    return twin;
}

// `peekable` keeps the element that `peek` has looked at.
class Peeking : public Stage {
public:
    Peeking(Vm& vm, V from) : Stage(vm), from_(std::move(from)) {}

    Result<bool> next(V& element) override;
    Result<bool> next_back(V& element) override;
    Result<bool> nth(uint64_t count, V& element) override;
    Result<void> walk(Sink sink) override;
    Extent extent() const override;
    Peeking* peeking() override { return this; }
    Result<StagePointer> copy() const override { return copied(*this); }

    // The next element without taking it: `Some` of it, or `None`.
    Result<V> peek();

private:
    std::vector<V*> sources() override { return {&from_}; }

    V from_;
    std::optional<std::optional<V>> peeked_; // nothing looked at, or what was seen (which may be the end)
};

} // namespace kovra::zyl::vm

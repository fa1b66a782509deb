// The machine that runs a loaded script, and the host through which alone the script reaches the system.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>

#include "user/src/zyl/vm/image.h"

namespace kovra::zyl::vm {

class Host {
public:
    virtual void write(std::string_view text, bool to_stderr) = 0;
    // The next line of standard input, in the bytes that came: with its "\n", or without one at the end of the input.
    virtual std::optional<std::string> read_line() = 0;
    // The program's path, then its arguments.
    virtual std::vector<std::string> args() = 0;
    virtual std::expected<std::vector<uint8_t>, std::string> read_file(std::string_view path) = 0;
    virtual std::expected<void, std::string> write_file(std::string_view path, std::string_view contents) = 0;
    virtual void sleep_ms(uint64_t milliseconds) = 0;
    virtual uint64_t now_ms() = 0;
    virtual uint64_t random() = 0;
    // Ends the process at once with nothing freed: for a heap that is used up while a step is half done.
    [[noreturn]] virtual void exit(int status) = 0;

protected:
    ~Host() = default;
};

// Calls between script functions use no native stack, but a closure that a built-in method calls does. At the full
// depth that is more than a process starts with, so programs run the machine through `on_large_stack`.
class Vm final : public OwnComparisons, public OwnClones {
public:
    static constexpr uint32_t MAX_DEPTH = 300; // nested calls, `main` included
    static constexpr int PANIC_STATUS = 101;

    Vm(Image image, Host& host);
    Vm(const Vm&) = delete;

    // Runs `main`, reports a panic or an `Err` on standard error, and gives the exit status.
    int run();

    Host& host() const { return host_; }
    std::span<const code::TypeDef> types() const override { return image_.program.types; }
    bool has_copy_values() const { return image_.has_copy_values; }

    // The captures of the function value go in front of the arguments.
    Result<V> call_value(const V& callee, std::initializer_list<const V*> arguments);

    // As `call_value`, for a value known to be a function.
    Result<V> call_function(const V& function, const V& argument);
    Result<V> call_function(const V& function, const V& first, const V& second);

    Result<void> show(const V& value, Style style, std::string& out) const;
    Result<std::string> show(const V& value, Style style = Style::Display) const;

    // What the type's own `fmt` method writes, or the value itself when there is none.
    Result<V> user_display(const V& value);
    // What the type's own `impl Debug` writes, as a Str; nothing when it has none.
    Result<std::optional<V>> own_debug(const V& value);
    // The comparisons that the program's types write themselves, which `eq` and `cmp` ask while `run` runs.
    Result<std::optional<bool>> own_test(code::Operator comparison, const V& left, const V& right) override;
    Result<std::optional<Order>> own_order(const V& left, const V& right, OrderKind kind) override;
    Result<void> check_hashed_key(const V& key) override;
    Result<std::optional<V>> own_clone(const V& value) override;
    bool has_own_clone(const V& value) override {
        return value.has_named_type() && script_method(clone_, value).has_value();
    }
    // The program's `impl From` that makes a value of the `target` type of this one, chosen by the value's kind, and
    // what converting by it gives: the value itself where it is already of that type, else a panic that names both.
    std::optional<uint32_t> conversion(const V& value, std::string_view target) const;
    Result<V> convert(const V& value, std::string_view target);
    // What `into` makes of a value of the program's type, or into one (`target`, empty where no place tells it):
    // what the impl that converts it gives; nothing where none of the program's does.
    Result<std::optional<V>> own_into(const V& value, std::string_view target);
    Result<std::optional<std::string>> seen_order(const V& value, bool by_lt) override;
    // Whether any type of the program has its own `partial_cmp`.
    bool has_own_orders() const { return has_own_orders_; }
    bool has_own_order(const V& value) {
        return deref(value).has_named_type() && script_method(partial_cmp_, deref(value)).has_value();
    }
    // Whether a value is of a type of the program that implements `Iterator`: one with its own `next`.
    bool iterates(const V& value) {
        return deref(value).has_named_type() && script_method(next_, deref(value)).has_value();
    }
    // Fails for a value of such a type that writes its own `fold` or `try_fold`, which Rust's adapters and consumers
    // call in place of `next` and the library's here do not; a `for` takes its elements from `next` in both.
    Result<void> check_library_walk(const V& value);
    // What the type's own `next`, or `next_back` from the back, answers: an element, or nothing at the end (and
    // nothing for a type without `next_back`, which `has_own_next_back` tells first).
    Result<std::optional<V>> own_next(const V& self, bool from_the_back);
    bool has_own_next_back(const V& value) { return script_method(next_back_, deref(value)).has_value(); }
    // The program's own method of the type named so, where it has one (`sum` of an `impl Sum for M`).
    std::optional<uint32_t> method_of_type(std::string_view type, std::string_view name) const;
    Result<V> call_with(uint32_t func, const V& argument) { return call(func, {}, {&argument}); }
    // What the type's own `nth` answers (an element, or nothing at the end); nothing at all when it has none.
    Result<std::optional<std::optional<V>>> own_nth(const V& self, uint64_t count);

private:
    class Interpreter;
    class HeapGuard;

    // One running function.
    struct Frame {
        std::vector<V> registers; // all unit while the frame is not in use
        const Routine* routine = nullptr;
        Step* call_site = nullptr; // in the function below, when a step made the call
    };

    // Where the innermost function was when a trap arose.
    struct Place {
        uint32_t func;
        uint32_t line;
    };

    // vm.cpp
    Result<V> perform(Step& step, Operands frame);
    Result<size_t> find_field(Step& step, const V& owner);
    Result<V> get_field(Step& step, const V& owner);
    Result<V> set_field(Step& step, const V& owner, V value);
    Result<V> format(const Template& text, const Arguments& arguments);
    Result<V> print(const V& value, uint32_t flags);
    Arguments arguments(const Step& step, Operands frame) const {
        return {frame, {image_.operands.data() + step.position, step.count}};
    }

    // interpreter.cpp
    Result<V> call(uint32_t func, std::span<const V> captures, std::initializer_list<const V*> arguments);
    Result<V> start(uint32_t func, std::span<const V> captures, std::initializer_list<const V*> arguments);
    bool at_depth_limit() const { return top_ == &frames_.back(); }
    // Whether a function takes that many arguments, with its captures or `self` counted. The verifier has checked
    // the number of every function that a value or a step names, as `enter` trusts it.
    bool takes(uint32_t func, size_t count) const { return image_.routines.data()[func].takes(count); }
    // The panic of a call that gives `count` arguments, of which the first `leading` are captures or `self`.
    [[gnu::cold]] std::unexpected<Trap> wrong_arity(uint32_t func, size_t count, size_t leading) const;
    [[gnu::cold]] std::unexpected<Trap> back_out_of(uint32_t func, size_t count, size_t leading);
    Frame* enter(uint32_t func);
    void leave();
    Result<V> exec();
    void unwind(const Step& failed);
    [[noreturn]] void give_up_for_memory();

    // The function of a method of the value's own type that takes `self` and one argument, as those of the traits of
    // comparison do.
    std::optional<uint32_t> own_comparison(Selector& selector, const V& self);
    Result<bool> own_bool(uint32_t func, const V& left, const V& right);
    // own_operators.cpp: the steps of the operators, which call the program's own impl of an operator's trait where
    // the value's type has one. The `own_` functions give nothing where it has none.
    struct OwnOperators {
        OwnOperators();
        std::array<Selector, code::OPERATOR_SYMBOLS.size()> plain;     // `add`, in the order of code::Operator
        std::array<Selector, code::OPERATOR_SYMBOLS.size()> assigning; // `add_assign`
        Selector negate{"neg"};
        Selector invert{"not"};
        Selector index{"index"};
        Selector index_mut{"index_mut"};
    };
    Result<V> operate(const Step& step, const V& left, const V& right);
    Result<V> operate(Action action, const V& operand); // Neg or Not
    Result<V> indexed(const V& container, const V& position);
    Result<std::optional<V>> own_operator(const Step& step, const V& left, const V& right);
    Result<std::optional<V>> own_unary(Action action, const V& operand);
    Result<std::optional<V>> own_index(const V& container, const V& position);
    // Whether the container's type has its own `index_mut`, which the value has been stored through.
    Result<bool> own_set_index(const V& container, const V& position, const V& value);
    std::optional<uint32_t> operator_method(Selector& selector, const V& self);
    std::optional<uint32_t> number_method(const V& number, std::string_view name) const;
    // The answer of the type's own method of that name, called with `self` and another argument if there is one;
    // nothing when the type has no such method.
    Result<std::optional<V>> call_own(Selector& selector, const V& self, const V* other = nullptr);

    // What a `for` walks of a value of the program's own type: what its `next` gives, or what its `into_iter` makes.
    Result<V> own_walk(const V& value);

    // dispatch.cpp
    std::optional<uint32_t> script_method(Selector& selector, const V& receiver);
    Result<std::optional<uint32_t>> library_method(Selector& selector, const V& receiver);
    Result<V> method(Selector& selector, const V& receiver, const Arguments& arguments);
    Result<V> builtin(Selector& selector, const Arguments& arguments);
    Result<V> no_such_method(std::string_view name, const V& receiver) const;

    Image image_;
    Host& host_;
    std::array<Frame, 1 + MAX_DEPTH> frames_; // the first stands for no function
    Frame* top_ = frames_.data();
    std::optional<Trap> trap_; // on its way out of the inner loop
    // The last step that the inner loop left to native code, and the frame that it ran in.
    std::pair<const Step*, const Frame*> performing_{};
    std::optional<Place> trapped_at_;
    Selector fmt_{"fmt"};
    Selector debug_fmt_{std::string(code::DEBUG_FMT)};
    Selector partial_cmp_{"PartialOrd::partial_cmp"};
    Selector cmp_{"Ord::cmp"};
    Selector eq_{"PartialEq::eq"};
    Selector ne_{"PartialEq::ne"};
    // Of `<`, `>`, `<=` and `>=`, in the order of their operators.
    std::array<Selector, 4> tests_{Selector{"PartialOrd::lt"}, Selector{"PartialOrd::gt"}, Selector{"PartialOrd::le"},
                                   Selector{"PartialOrd::ge"}};
    Selector hash_{"Hash::hash"};
    Selector clone_{"Clone::clone"};
    bool has_own_orders_ = writes(partial_cmp_.name);
    bool has_own_hash_ = writes(hash_.name);
    bool has_own_clones_ = writes(clone_.name);
    bool has_own_comparisons_ = std::ranges::any_of(image_.program.methods, [](const code::Method& method) {
        const size_t split = method.method.find("::");
        return split != std::string::npos && code::is_comparison_trait(method.method.substr(0, split));
    });

    bool writes(std::string_view name) const {
        return std::ranges::any_of(image_.program.methods,
                                   [&](const code::Method& method) { return method.method == name; });
    }
    std::unique_ptr<OwnOperators> own_ = std::make_unique<OwnOperators>(); // off the machine's hot lines
    Selector next_{"next"};
    Selector next_back_{"next_back"};
    Selector into_iter_{"into_iter"};
    Selector nth_{"nth"};
    std::array<Selector, 4> folds_{Selector{"fold"}, Selector{"try_fold"}, Selector{"rfold"}, Selector{"try_rfold"}};
};

constexpr std::string_view TOO_MANY_CALLS = "yığın taştı (çok derin özyineleme)";
constexpr std::string_view NOT_CALLABLE = "çağrılabilir bir değer değil";
constexpr std::string_view HEAP_USED_UP = "bellek tükendi";

} // namespace kovra::zyl::vm

// The top level of a source file: functions, types, impl blocks, traits and constants.
#include <algorithm>

#include "base/try.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {

Outcome<std::vector<Item>> parse(std::string_view source) {
    return Parser(TRY(lexer::tokenize(source))).items();
}

Outcome<std::vector<Item>> Parser::items() {
    std::vector<Item> items;
    while (!at_end()) {
        if (auto kept = TRY(item()))
            items.push_back(std::move(*kept));

        // No item looks back into the one before, whose tokens make room for the tree.
        tokens.erase(tokens.begin(), tokens.begin() + std::exchange(pos, 0));
    }
    return items;
}

Outcome<std::optional<Item>> Parser::item() {
    const auto derived = attributes();
    const bool copy = std::ranges::contains(derived, "Copy");
    eat_word("pub");
    if (is("("))
        skip_past(")");

    const bool qualified_fn = (is_word("unsafe") || is_word("const")) && is_word("fn", 1);
    if (qualified_fn || is_word("fn") || is_word("async"))
        return Item(Item::Fn{TRY(func())});
    if (eat_word("const") || eat_word("static"))
        return const_item();
    const uint32_t at = line();
    if (eat_word("struct")) {
        Item declared = TRY(struct_item(copy));
        declared.as<Item::Struct>()->derives_default = std::ranges::contains(derived, "Default");
        declared.as<Item::Struct>()->derives = derived;
        declared.as<Item::Struct>()->line = at;
        return declared;
    }
    if (eat_word("enum")) {
        Item declared = TRY(enum_item(copy));
        declared.as<Item::Enum>()->derives = derived;
        declared.as<Item::Enum>()->line = at;
        return declared;
    }
    if (eat_word("impl"))
        return impl_item();
    if (eat_word("trait"))
        return trait_item();
    if (is_word("type")) {
        if (auto alias = alias_item())
            return Item(std::move(*alias));
    }
    if (skip_ignored_item())
        return std::nullopt;
    return err("öğe (fn, struct, enum, impl)");
}

// One that this cannot read is skipped, as every other is.
std::optional<Item::Alias> Parser::alias_item() {
    const size_t start = pos;
    next();
    auto name = ident();
    std::vector<std::string> generics = name ? generic_names() : std::vector<std::string>();
    if (name && eat("=")) {
        if (auto aliased = ty(); aliased && eat(";"))
            return Item::Alias{std::move(*name), std::move(generics), std::move(*aliased)};
    }
    pos = start;
    return std::nullopt;
}

// A language without static types or modules has no use for these.
bool Parser::skip_ignored_item() {
    if (eat_word("type")) {
        skip_past(";");
    } else if (eat_word("use") || eat_word("mod") || eat_word("extern")) {
        skip_until({";", "{"});
        skip_braces();
        eat(";");
    } else {
        return false;
    }
    return true;
}

void Parser::skip_braces() {
    if (!eat("{"))
        return;
    for (int open = 1; open > 0 && !at_end(); next())
        open += is("{") - is("}");
}

Outcome<Item> Parser::const_item() {
    eat_word("mut");
    std::string name = TRY(ident());
    auto type = TRY(ty_after(":"));
    TRY(expect("="));
    Expr value = TRY(assign());
    TRY(expect(";"));
    return Item(Item::Const{std::move(name), std::move(type), std::move(value)});
}

Outcome<Item> Parser::struct_item(bool copy) {
    std::string name = TRY(ident());
    std::vector<std::string> generics = generic_names();

    VariantShape shape = TRY(declared_fields(true));
    const bool tuple = shape.is<VariantShape::Tuple>();
    if (tuple)
        eat(";");
    else if (shape.is<VariantShape::Unit>())
        TRY(expect(";"));
    Item::Struct declared{std::move(name), shape.field_names(), tuple, copy, std::move(shape.field_types)};
    declared.generics = std::move(generics);
    return Item(std::move(declared));
}

Outcome<Item> Parser::enum_item(bool copy) {
    Item::Enum declared{TRY(ident()), {}, copy};
    declared.generics = generic_names();
    TRY(expect("{"));

    while (!eat("}")) {
        attributes();
        std::string name = TRY(ident());
        VariantShape shape = TRY(declared_fields(false));
        // A variant is its position wherever a value is asked of it (`as`): a value written beside it must be that.
        if (const uint32_t at = line(); shape.is<VariantShape::Unit>() && eat("=")) {
            const Expr value = TRY(assign());
            const auto* literal = value.as<Expr::Int>();
            if (!literal || literal->value != int64_t(declared.variants.size()))
                return error_on_line(at, base::format("{}::{}: yazılan değer desteklenmiyor; değeri sırasıdır ({})",
                                                      declared.name, name, declared.variants.size()));
        }
        declared.variants.emplace_back(std::move(name), std::move(shape));
        eat(",");
    }
    return Item(std::move(declared));
}

// The fields of a struct or of a variant. Only those of a struct may carry `pub` and attributes.
Outcome<VariantShape> Parser::declared_fields(bool of_struct) {
    std::vector<Type> types;
    if (eat("(")) {
        while (!eat(")")) {
            if (of_struct)
                eat_word("pub");
            types.push_back(TRY(ty()));
            eat(",");
        }
        VariantShape shape(VariantShape::Tuple{types.size()});
        shape.field_types = std::move(types);
        return shape;
    }

    if (eat("{")) {
        std::vector<std::string> names;
        while (!eat("}")) {
            if (of_struct) {
                attributes();
                eat_word("pub");
            }
            names.push_back(TRY(ident()));
            TRY(expect(":"));
            types.push_back(TRY(ty()));
            eat(",");
        }
        VariantShape shape(VariantShape::Struct{std::move(names)});
        shape.field_types = std::move(types);
        return shape;
    }
    return VariantShape(VariantShape::Unit{});
}

// `const N: u8 = 1;` in an impl or a trait, which is read over, and not `const fn` or `const unsafe fn`, a method.
bool Parser::is_associated_const() const {
    return is_word("const") && !is_word("fn", 1) && !(is_word("unsafe", 1) && is_word("fn", 2));
}

Outcome<Item> Parser::impl_item() {
    Bounds bounds;
    std::vector<std::string> generics = generic_names(&bounds);
    Type implemented = TRY(ty());
    Item::Impl impl{std::string(implemented.name()), {}};
    if (eat_word("for")) {
        implemented = TRY(ty());
        impl.trait_name = std::exchange(impl.type_name, std::string(implemented.name()));
        impl.implemented = implemented.clone();
    }
    if (const auto* path = implemented.as<Type::Path>())
        impl.self_lifetimes = path->lifetimes;
    if (const auto* path = implemented.as<Type::Path>(); !generics.empty() || (path && !path->args.empty())) {
        impl.generics = std::move(generics);
        impl.self_type = std::move(implemented);
    }
    skip_where(&bounds);
    impl.bounds = std::move(bounds.traits);
    impl.callable_bounds = std::move(bounds.callable);
    impl.written_bounds = std::move(bounds.written);
    TRY(expect("{"));

    while (!eat("}")) {
        attributes();
        eat_word("pub");
        if (is_word("type"))
            associated_type(impl);
        else if (is_associated_const())
            skip_past(";");
        else
            impl.methods.push_back(TRY(func()));
    }
    return Item(std::move(impl));
}

// `type Item = String;`, kept for the types of the impl's methods that name it (`Option<Self::Item>`); one that this
// cannot read (`type Item<'a> = &'a str where Self: 'a;`) is read over.
void Parser::associated_type(Item::Impl& impl) {
    const size_t start = pos;
    eat_word("type");
    if (auto name = ident(); name && eat("=")) {
        if (auto type = ty(); type && eat(";")) {
            impl.associated_types.emplace_back(std::move(*name), std::move(*type));
            return;
        }
    }
    pos = start;
    skip_past(";");
}

// A trait is read for the signatures of its methods, which tell the types of a call on a value that is known only by
// the trait, and for its default methods, which each impl that does not write its own is given. One that this cannot
// read is skipped.
Outcome<std::optional<Item>> Parser::trait_item() {
    const size_t start = pos;
    if (auto declared = trait_declaration())
        return Item(std::move(*declared));
    pos = start;
    skip_until({"{"});
    skip_braces();
    return std::nullopt;
}

Outcome<Item::Trait> Parser::trait_declaration() {
    Item::Trait declared{TRY(ident()), {}};
    declared.generics = generic_names();
    for (; !at_end() && !is("{"); next()) { // its supertraits and `where`
        if (peek().kind == Tok::Ident)
            declared.supertraits.push_back(peek().text);
    }
    TRY(expect("{"));
    while (!eat("}")) {
        attributes();
        if (is_word("type") || is_associated_const()) {
            skip_past(";");
            continue;
        }
        Func method = TRY(func());
        if (tokens[pos - 1].tok.text != ";")
            declared.defaults.push_back(method);
        method.body = Block{{}, {}, method.line};
        declared.methods.push_back(std::move(method));
    }
    return declared;
}

} // namespace kovra::zyl::parser

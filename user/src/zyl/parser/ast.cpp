// The few questions that nodes answer about themselves.
#include "user/src/zyl/parser/ast.h"

#include "base/format.h"

namespace kovra::zyl::parser {

std::string_view Type::name() const {
    if (const auto* reference = as<Ref>())
        return reference->inner->name();
    if (const auto* path = as<Path>())
        return path->name;
    return {};
}

Pat::Pat(Form form) : form(std::move(form)) {}

Expr::Expr(Form&& form) : form(std::move(form)) {}
Expr::Expr(const Expr& other) = default;
Expr::Expr(Expr&& other) noexcept = default;
Expr& Expr::operator=(Expr&& other) noexcept = default;
Expr::~Expr() = default;

const std::string* Expr::plain_name() const {
    const auto* path = as<Path>();
    return path && path->segments.size() == 1 ? &path->segments.front() : nullptr;
}

const Expr& Expr::place_root(PlaceSteps through) const {
    const Expr* at = this;
    while (true) {
        if (const auto* field = at->as<Field>())
            at = &*field->base;
        else if (const auto* index = at->as<Index>())
            at = &*index->base;
        else if (const auto* unary = at->as<Unary>(); through.derefs && unary && unary->op == "*")
            at = &*unary->operand;
        else if (const auto* call = at->as<MethodCall>(); through.calls && call)
            at = &*call->receiver;
        else
            return *at;
    }
}

std::vector<std::string> VariantShape::field_names() const {
    if (const auto* named = as<Struct>())
        return named->fields;

    std::vector<std::string> names;
    if (const auto* tuple = as<Tuple>()) {
        for (size_t position = 0; position < tuple->count; ++position)
            names.push_back(base::format("{}", position));
    }
    return names;
}

} // namespace kovra::zyl::parser

// probe json FILE: prints the value again, without white space.
#include "user/src/json.h"

#include <cmath>

#include "base/float.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

using namespace kovra;

struct Printer {
    std::string operator()(json::Null) const { return "null"; }
    std::string operator()(json::Bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const json::String& text) const { return json::quote(text); }
    std::string operator()(const json::Array& items) const { return '[' + list(items) + ']'; }
    std::string operator()(const json::Object& members) const { return '{' + list(members) + '}'; }
    std::string operator()(const json::Value& value) const { return std::visit(*this, value.content); }
    std::string operator()(const json::Member& member) const {
        return json::quote(member.key) + ':' + (*this)(member.value);
    }

    std::string operator()(json::Number number) const {
        if (std::isinf(number))
            return number < 0 ? "-1e999" : "1e999";
        return base::float_text(number);
    }

    template <class Item>
    std::string list(const std::vector<Item>& items) const {
        std::vector<std::string> texts;
        for (const Item& item : items)
            texts.push_back((*this)(item));
        return base::join(texts, ",");
    }
};

probe::Outcome reprint(probe::Arguments arguments) {
    const std::vector<uint8_t> text = TRY(probe::read_input(arguments[0]));
    support::write_stdout(Printer{}(TRY_OR(json::parse(base::as_text(text)), "not JSON")) + '\n');
    return {};
}

const probe::Command COMMAND{"json", "FILE", 1, reprint};

} // namespace

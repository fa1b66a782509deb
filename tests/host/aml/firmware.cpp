#include "tests/host/aml/firmware.h"

#include <cstdlib>
#include <filesystem>

#include "aml/debug_text.h"
#include "aml/devices.h"
#include "base/format.h"
#include "base/scope.h"
#include "base/text.h"
#include "tests/support/files.h"

namespace {

std::vector<uint8_t> compile(std::string_view asl, uint8_t revision) {
    std::string folder = std::filesystem::temp_directory_path() / "aml-XXXXXX";
    EXPECT_NE(mkdtemp(folder.data()), nullptr);
    const base::OnExit clean_up{[&] { std::filesystem::remove_all(folder); }};

    const auto source =
        base::format("DefinitionBlock (\"\", \"DSDT\", {}, \"KOVRA\", \"TEST\", 1) {{\n{}\n}}\n", revision, asl);
    support::write_file(folder + "/table.asl", base::as_bytes(source));
    // -oa keeps constant expressions for the interpreter; -f emits code even for what the compiler can see is wrong.
    std::ignore = std::system(base::format("iasl -oa -f {0}/table.asl >{0}/log 2>&1", folder).c_str());

    if (!std::filesystem::exists(folder + "/table.aml")) {
        ADD_FAILURE() << base::as_text(support::read_file(folder + "/log"));
        return {};
    }
    return support::read_file(folder + "/table.aml");
}

} // namespace

void Firmware::load(std::string_view asl, uint8_t revision) {
    machine.load_table(compile(asl, revision));
}

std::string Firmware::evaluate(std::string_view path) {
    auto interpreter = machine.interpreter();
    const auto value = aml::value_at(interpreter, path);
    return value ? aml::debug_text(*value) : aml::debug_text(value.error());
}

std::string Firmware::run(std::string_view statements) {
    // The compiler must know which of the loaded names are methods.
    std::string externals;
    for (const auto& [name, index] : machine.names[aml::ROOT].children) {
        if (machine.names[index].object.is<aml::value::Method>())
            base::append(externals, "External ({}, MethodObj)\n", name.text());
        else if (!name.text().starts_with('_'))
            base::append(externals, "External ({})\n", name.text());
    }

    const auto method = base::format("T{:03}", methods_++);
    load(base::format("{}Method ({}, 0, Serialized) {{\n{}\n}}", externals, method, statements));
    return evaluate(method);
}

std::string Firmware::accesses(std::string_view statements) {
    machine.tracing = true;
    machine.trace.clear();
    EXPECT_TRUE(run(statements).starts_with("Integer")) << statements;
    return base::join(machine.trace, ", ");
}

aml::NodeIndex Firmware::node(std::string_view path) const {
    return machine.names.resolve(aml::ROOT, aml::NamePath::parse(path).value()).value();
}

bool Firmware::exists(std::string_view path) const {
    return machine.names.resolve(aml::ROOT, aml::NamePath::parse(path).value()).has_value();
}

void Firmware::expect_results(std::initializer_list<Case> cases) {
    for (const auto& [statements, expected] : cases)
        EXPECT_EQ(run(statements), expected) << statements;
}

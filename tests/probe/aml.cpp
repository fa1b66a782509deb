// probe aml [--eval PATH] TABLE...: loads binary ACPI tables, the DSDT first, and prints every path of the namespace or
// the value of one object. Operation regions start as zeros. Errors while loading end it with status 1, after the
// paths or the value.
#include "aml/debug_text.h"
#include "aml/devices.h"
#include "base/format.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/aml_model.h"
#include "tests/support/files.h"
#include "tests/support/log.h"

namespace {

probe::Outcome print_value(support::AmlModel& model, std::string_view path) {
    auto interpreter = model.interpreter();
    const auto value = aml::value_at(interpreter, path);
    if (!value)
        return std::unexpected(aml::debug_text(value.error()));
    support::write_stdout(base::format("{}\n", *value));
    return {};
}

void print_paths(const aml::Namespace& names) {
    std::string paths;
    names.walk([&](aml::NodeIndex index, const auto&) { paths += names.path_of(index) + '\n'; });
    support::write_stdout(paths);
}

probe::Outcome run_tables(probe::Arguments arguments) {
    std::optional<std::string_view> path;
    if (arguments[0] == "--eval") {
        if (arguments.size() < 3)
            return std::unexpected("--eval needs a path and a table");
        path = arguments[1];
        arguments = arguments.subspan(2);
    }

    support::AmlModel model;
    model.configure_ec(0x62, 0x66);
    for (const std::string_view file : arguments) {
        if (!model.load_table(TRY(probe::read_input(file))))
            return std::unexpected(base::format("{} is no ACPI table", file));
    }
    // What did load is still worth comparing with another interpreter, so a load error only sets the status.
    const std::string log = support::take_log();
    probe::Outcome shown;
    if (path)
        shown = print_value(model, *path);
    else
        print_paths(model.names);
    if (log.contains("aml: load error"))
        return std::unexpected(shown ? log : log + shown.error());
    return shown;
}

const probe::Command COMMAND{"aml", "[--eval PATH] TABLE...", 1, run_tables};

} // namespace

// A program's panic. It must not allocate: running out of memory ends here too.
#include "base/panic.h"

#include "user/src/io.h"
#include "user/src/process.h"

void base::on_panic(std::string_view message, std::source_location where) {
    FixedText<1024> text;
    text.append("panic: panicked at {}:{}:{}:\n{}\n", where.file_name(), where.line(), where.column(), message);
    kovra::io::write_err(text.view());
    kovra::process::exit(kovra::process::PANIC_STATUS);
}

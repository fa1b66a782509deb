// forj builds scripts and installs programs. It has two faces: a command line, and a window that lists the apps made
// with it.
#include "apps/forj/catalogue.h"
#include "apps/forj/cli.h"

namespace forj {

// The desktop starts forj without a terminal and without arguments.
int main(Arguments arguments) {
    const Arguments words = arguments.subspan(arguments.empty() ? 0 : 1);
    const bool wants_window =
        words.empty() ? !io::is_terminal(io::STANDARD_OUTPUT) : words.front() == "gui" || words.front() == "open";
    return wants_window ? show_catalogue() : cli::run(words);
}

} // namespace forj

int kovra::main(Arguments arguments) {
    return forj::main(arguments);
}

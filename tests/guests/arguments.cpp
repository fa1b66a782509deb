// Stands in for a program that the system starts by path, and prints what it was started with.
#include "base/text.h"
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    io::print("started as: {}\n", base::join(arguments, " "));
    return 0;
}

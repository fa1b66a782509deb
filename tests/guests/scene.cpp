// Prints the checksum of the test scene as a program draws it.
#include "tests/support/scene.h"

#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments) {
    io::print("scene {:08x}\n", support::scene_checksum());
    return 0;
}

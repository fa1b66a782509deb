// The first-run wizard: appearance, wallpaper and the online account. The desktop starts it at each sign-in until it
// has once been brought to an end.
#include "apps/setup/setup.h"
#include "user/src/process.h"

int kovra::main(Arguments) {
    return setup::run();
}

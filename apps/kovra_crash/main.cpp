#include "apps/kovra_crash/commands.h"

int kovra::main(Arguments arguments) {
    return kovra_crash::main(arguments);
}

#include "apps/kovra_update/commands.h"

int kovra::main(Arguments arguments) {
    return kovra_update::main(arguments);
}

#include "user/src/bin/kovra_agent/commands.h"

int kovra::main(Arguments arguments) {
    return kovra_agent::main(arguments);
}

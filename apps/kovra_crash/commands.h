// kovra-crash: sends the kernel's crash reports to the online service, under the account of the user who runs it. The
// desktop starts it with every session.
#pragma once

#include "user/src/process.h"

namespace kovra_crash {

int main(kovra::Arguments arguments);

} // namespace kovra_crash

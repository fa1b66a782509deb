// Education mode, in which one app has the whole screen and is started again whenever it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/try.h"

namespace kernel::education {

// The process of the Education app, which alone may use kiosk mode; 0 when it does not run.
extern std::atomic<uint64_t> APP_PID;

bool is_on();

// The password chosen here is needed to switch the mode off again. The errors are texts for the user. Wrong
// passwords are waited out by the user `caller` who gave them.
base::Result<> enable(std::string_view password);
base::Result<> disable(std::string_view password, uint32_t caller);

// Gives the current session its thread "education", unless it has one. The thread ends with the session.
void start_watching();

} // namespace kernel::education

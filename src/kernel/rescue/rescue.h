// The shell's commands for diagnosing and repairing a system. The destructive ones work only in recovery mode.
#pragma once

#include <string>
#include <string_view>

#include "base/shown.h"

namespace kernel::rescue {

// boot.cpp
void cmd_bootcfg(std::string_view arguments);
void cmd_rollback(std::string_view arguments);

// reports.cpp
void cmd_dmesg(std::string_view arguments);
void cmd_hwinfo(std::string_view arguments);

// What `hwinfo` prints.
base::Styled hardware_report();

// backup.cpp
void cmd_backup(std::string_view directory);
void cmd_factory_reset(std::string_view arguments);
void cmd_reset_desktop(std::string_view arguments);

// restore.cpp
void cmd_restore(std::string_view directory);

// Logs at boot that a restore was cut short.
void report_unfinished_restore();
// Tells the person who signs in at the console, and how to finish it.
void remind_unfinished_restore();

} // namespace kernel::rescue

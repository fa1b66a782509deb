// The kernel's crash reports, which of them this user has sent, and the form in which the service takes one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovra_crash {

constexpr std::string_view REPORT_FOLDER = "/boot/boot/crash";

using Names = std::vector<std::string>;

// In byte order, which for dated reports is the oldest first.
Names reports();

Names sent();

// If the list cannot be written, the next run sends the report again.
void mark_sent(std::string_view name);

std::string request_body(std::string_view name, std::string_view report);

} // namespace kovra_crash

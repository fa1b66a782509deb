// The places that belong to one machine and to no other: the key of its sealed backups and their history, its counts
// of wrong passwords, and the agent's pairing with the online service (the device's token) and what it reported. The
// installer leaves all of them out of the system that it copies, so that each installed machine makes its own.
#pragma once

#include <string_view>

namespace abi {

constexpr std::string_view MACHINE_STATE = "/var/kovra";
constexpr std::string_view AGENT_PAIRING = "/etc/kovra-agent";
constexpr std::string_view AGENT_STATE = "/var/lib/kovra-agent";

constexpr std::string_view MACHINE_OWN[] = {MACHINE_STATE, AGENT_PAIRING, AGENT_STATE};

} // namespace abi

// The live app catalogue, starting apps, and which process was started as which app. Each list has a spin lock of its
// own, which is held only to copy or swap.
#pragma once

#include <memory>

#include "gui/apps.h"

namespace gui::apps {

// Empty before the first reload.
std::shared_ptr<const Catalog> catalog();

void reload();
void reload_async();

// Whether a reload has changed what the dock or the launcher shows since the last call.
bool take_change();

// These start an app in the background as the user who is signed in now. If nobody is, or that session is over by the
// time the program has to be loaded, nothing starts.
void spawn_with(std::string id, Arguments arguments);

inline void spawn(std::string id) {
    spawn_with(std::move(id), {});
}

// Starts, in the background, what every session begins with: the terminal, the first-run wizard and the crash sender.
void start_session();

std::optional<std::string> started_as(uint64_t pid);
void forget(uint64_t pid);

} // namespace gui::apps

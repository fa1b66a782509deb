// An open file as descriptors hold it: behind a lock, because a parent and its children share its position.
#pragma once

#include "fs/file.h"
#include "sched/mutex.h"

namespace fs::vfs {

struct SharedFile : sched::mutex::Mutex<File> {
    using Mutex::Mutex;
};

} // namespace fs::vfs

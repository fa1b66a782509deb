// probe scene: writes the checksum of the test scene as the host draws it.
#include "tests/support/scene.h"

#include "base/format.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

probe::Outcome draw_scene(probe::Arguments) {
    support::write_stdout(base::format("scene {:08x}\n", support::scene_checksum()));
    return {};
}

const probe::Command COMMAND{"scene", "", 0, draw_scene};

} // namespace

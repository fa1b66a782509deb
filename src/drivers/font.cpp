// tools/make_console_font.py converts the glyphs from Terminus Font (docs/licences/terminus-font.txt).
#include "drivers/font.h"

namespace drivers::font {

#include "drivers/font.inc"

} // namespace drivers::font

// The built-in fonts. tools/make_fonts.py rasterises them from Inter (docs/licences/inter.txt) and draws the logo.
#include "gfx/text.h"

namespace gfx::text {

#include "gfx/fonts.inc"

} // namespace gfx::text

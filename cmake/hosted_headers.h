// What the worlds of the build machine precompile. Clang 19 cannot compile <locale> on top of a precompiled header.
#pragma once

#include <locale>
#include <random>

#include "cmake/standard_headers.h"

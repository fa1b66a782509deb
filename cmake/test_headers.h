// What host tests precompile.
#pragma once

#include <gtest/gtest.h>

#include "cmake/hosted_headers.h"

// Helpers shared by the view's sources.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "zelt/fixed.h" // TruncSat and the wrapping arithmetic

// tests/lib/picture_names.h -- the names the tests give the three pictures of a stage
#pragma once

#include "game/stage_table.h"

// In display order (left, centre, right), as the SVG sources' hit-box ids ("box-d1-left") and the
// frame replay's script ("hit 1 1 left") name them.
constexpr const char* PICTURE_NAMES[PICTURES_PER_STAGE] = {"left", "centre", "right"};

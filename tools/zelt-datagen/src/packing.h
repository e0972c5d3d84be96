// A show's whole data set, and the XPK packing of the files the shows load packed.
#pragma once

#include "datagen.h"

namespace dg {

enum class Show { Karvelle, Tolmenn };

// Every file of the show: scenes, maps, palettes, tables, pictures, texts and music; a few
// files packed with RLEN so that packed loading is exercised by the shows themselves.
void BuildShow(Show show, Output& out);

// Files the show keeps XPK-packed (a scene, a map, a picture).
const std::vector<std::string>& PackedFiles(Show show);

} // namespace dg

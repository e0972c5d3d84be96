// A show's whole data set, and the XPK packing of the files the shows load packed.
#pragma once

#include "datagen.h"

namespace dg {

enum class Show { Karvelle, Tolmenn };

// Every file of the show: scenes, maps, palettes, tables, pictures, texts and music; a few
// files packed with RLEN so that packed loading is exercised by the shows themselves; and the
// show's icon for the desktop, "<show>-icon.png" beside Data/.
void BuildShow(Show show, Output& out);
// The icon: a 128 x 128 indexed PNG picture.
Bytes ShowIcon(Show show);

// Files the show keeps XPK-packed (a scene, a map, a picture).
const std::vector<std::string>& PackedFiles(Show show);

} // namespace dg

// ZELT vertex normals: derived once from an object's faces after it is loaded.
#pragma once

#include "zelt/scene.h"

// Sets NormX/NormY/NormZ of every vertex of `object` (an object or morph object; its current
// Vertices) to the negated average of the unit normals of the faces using it, scaled so that
// 127 is length 1 and truncated; the average is not renormalised. For a face whose corners run
// counter-clockwise on the screen the stored normal points away from the viewer. A vertex used
// by no face gets (0, 0, 0); a face of zero area adds nothing but still counts. A face with a
// corner outside the vertex array is ignored. When the scratch memory cannot be allocated the
// normals stay as they were. Null does nothing.
void ZELT_CalcFacesNormal(ZELT_Entity* object);

// The render settings shared by the geometry and the rasteriser.
#include "zelt/view.h"

int32_t ZELT_ChunkyWidth = 0;
int32_t ZELT_ChunkyHeight = 0;
int32_t ZELT_ChunkyWidth2 = 0;
int32_t ZELT_ChunkyHeight2 = 0;
uint8_t* ZELT_Chunky = nullptr;

int32_t ZELT_NearPlaneDistance = 0;
int32_t ZELT_FarPlaneDistance = 0;
int32_t ZELT_NearPerspectiveParam = 0;
int32_t ZELT_FarPerspectiveParam = 0;
int32_t ZELT_RenderTypeMask = 0;

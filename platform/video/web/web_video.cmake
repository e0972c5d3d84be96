# The display services in a web page: the same sources on SDL2's canvas, with no screenshot
# files (a page saves no files). The font table comes from the desktop build's converter
# (ZELT_FONT_CPP), since the web build runs no programs of its own while it builds.
set(ZELT_FONT_CPP "" CACHE FILEPATH "font8x8.cpp made by the desktop build's console-font converter")
if(NOT EXISTS "${ZELT_FONT_CPP}")
  message(FATAL_ERROR "ZELT_FONT_CPP must name the desktop build's font8x8.cpp (scripts/web sets it)")
endif()
file(GLOB video_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM video_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/screenshot.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/memory.cpp)
zelt_library(zelt_platform_video ${video_sources} web/screenshot_web.cpp web/memory_web.cpp
                    ${ZELT_FONT_CPP})
target_include_directories(zelt_platform_video PUBLIC include)
target_link_libraries(zelt_platform_video PUBLIC PkgConfig::SDL2)
target_link_libraries(zelt_platform_video PRIVATE zelt_base)

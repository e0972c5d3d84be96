# The benchmark page: the scene benchmark built for the web with the scene viewer's loading and
# drawing code (its PNG writer stays out), the first show's data packaged with it.
set(viewer_src ${CMAKE_SOURCE_DIR}/tools/zelt-view/src)
add_executable(zelt-scenebench ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp
               ${viewer_src}/viewer_load.cpp ${viewer_src}/viewer_render.cpp)
target_include_directories(zelt-scenebench PRIVATE ${CMAKE_SOURCE_DIR}/tools/zelt-view/include)
target_link_libraries(zelt-scenebench PRIVATE zelt_all)
zelt_web_program(zelt-scenebench ${ZELT_WEB_SHOWS}/karvelle)
configure_file(${CMAKE_CURRENT_LIST_DIR}/bench.html ${ZELT_WEB_SITE}/bench.html COPYONLY)

# The web pages (scripts/web builds them with em++ into build-web/site/): one page per show and
# an index, each show's program with its generated data packaged beside it (loaded into the
# page's file system before the show starts), and the benchmark page. Everything above
# platform/ is the desktop build's source; the platform's web forms are chosen by the
# platform's own CMake files.
set(ZELT_WEB_SHOWS "" CACHE PATH "The desktop build's shows folder: Data/ and .preferences of each show")
if(NOT IS_DIRECTORY "${ZELT_WEB_SHOWS}/karvelle/Data" OR NOT IS_DIRECTORY "${ZELT_WEB_SHOWS}/tolmenn/Data")
  message(FATAL_ERROR "ZELT_WEB_SHOWS must name a folder holding karvelle/Data and tolmenn/Data")
endif()
set(ZELT_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(web_dir ${CMAKE_CURRENT_LIST_DIR})

# The browser clock and the page's status calls, linked whole into every web program.
add_library(zelt_platform_web OBJECT ${web_dir}/src/browser_clock.cpp ${web_dir}/src/page_status.cpp)
target_link_libraries(zelt_platform_web PRIVATE zelt_platform_video zelt_platform_audio)

# ASYNCIFY: a wait for the next video frame returns to the browser and resumes at the deadline.
# -fexceptions: libopenmpt reports a module it refuses by an exception it catches itself.
# The program starts when the page's start button calls main (sound needs a user's gesture).
set(ZELT_WEB_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sENVIRONMENT=web -fexceptions
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
  "SHELL:--js-library ${web_dir}/sdl_audio_deps.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=zelt_sdl_audio_deps)

# zelt_web_program(target folder): the program's output goes to the site, with the files of
# `folder` (Data/ and .preferences) packaged at the root of its file system.
function(zelt_web_program target folder)
  target_link_libraries(${target} PRIVATE zelt_platform_web)
  target_link_options(${target} PRIVATE ${ZELT_WEB_LINK_OPTIONS}
    "SHELL:--preload-file ${folder}/Data@/Data" "SHELL:--preload-file ${folder}/.preferences@/.preferences")
  file(GLOB_RECURSE data CONFIGURE_DEPENDS ${folder}/Data/* ${folder}/.preferences)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data})
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ZELT_WEB_SITE})
endfunction()

foreach(show IN ITEMS karvelle tolmenn)
  zelt_web_program(${show} ${ZELT_WEB_SHOWS}/${show})
  string(SUBSTRING ${show} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${show} 1 -1 rest)
  set(ZELT_SHOW ${show})
  set(ZELT_SHOW_TITLE ${first}${rest})
  configure_file(${web_dir}/site/show.html.in ${ZELT_WEB_SITE}/${show}.html @ONLY)
endforeach()
foreach(page IN ITEMS index.html show.js show.css)
  configure_file(${web_dir}/site/${page} ${ZELT_WEB_SITE}/${page} COPYONLY)
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/web/web_bench.cmake)
  include(${CMAKE_SOURCE_DIR}/bench/web/web_bench.cmake)
endif()

# Compiles a one-line source that includes HEADER with the exact compile command the build uses
# for SOURCE (a file of the library under test, looked up in COMPILE_DB), and checks the outcome
# against EXPECT: "found" (the library may include the header) or "missing" (the header is not
# on the library's include path, so the include fails with the compiler's "No such file").
#   cmake -DCOMPILE_DB=... -DSOURCE=... -DHEADER=zelt/x.h -DEXPECT=missing -DPROBE_DIR=... -P include_probe.cmake
foreach(var COMPILE_DB SOURCE HEADER EXPECT PROBE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "include_probe: ${var} is not set")
  endif()
endforeach()

file(READ ${COMPILE_DB} db)
string(JSON count LENGTH "${db}")
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
  string(JSON file GET "${db}" ${i} file)
  if(file STREQUAL SOURCE)
    string(JSON command GET "${db}" ${i} command)
    string(JSON directory GET "${db}" ${i} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "include_probe: ${SOURCE} is not in ${COMPILE_DB}")
endif()

# The library's command without its output, dependency file and source; the probe is only
# checked for syntax.
separate_arguments(args UNIX_COMMAND "${command}")
set(probe_args "")
set(skip_next FALSE)
foreach(arg IN LISTS args)
  if(skip_next)
    set(skip_next FALSE)
  elseif(arg MATCHES "^-(o|c|MT|MF)$")
    set(skip_next TRUE)
  elseif(NOT arg STREQUAL "-MD")
    list(APPEND probe_args "${arg}")
  endif()
endforeach()
string(MAKE_C_IDENTIFIER "${SOURCE}_${HEADER}" probe_name)
set(probe ${PROBE_DIR}/${probe_name}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${probe_args} -fsyntax-only ${probe}
                WORKING_DIRECTORY ${directory}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)

string(FIND "${out}" "${HEADER}: No such file" missing_at)
if(EXPECT STREQUAL "missing")
  if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} can include ${HEADER}, a header of a library it does not link")
  elseif(missing_at EQUAL -1)
    message(FATAL_ERROR "the probe of ${HEADER} failed for another reason:\n${out}")
  endif()
elseif(EXPECT STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} cannot include ${HEADER}:\n${out}")
  endif()
else()
  message(FATAL_ERROR "include_probe: EXPECT is found or missing, not ${EXPECT}")
endif()

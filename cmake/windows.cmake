# The Windows build's own settings, included by the top-level file when building for Windows.

# The MinGW runtime DLLs every program needs beside it on Windows.
set(PENDRA_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${dll}")
  endif()
  get_filename_component(found "${found}" REALPATH)
  list(APPEND PENDRA_MINGW_RUNTIME_DLLS "${found}")
endforeach()

# Built here, programs run under Wine: the test binaries and their discovery start through
# tests/support/wine-run, with one Wine prefix per build folder, remade at each test run, and
# the Qt and MinGW DLLs found where they lie.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(dll_folders "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  foreach(dll IN LISTS PENDRA_MINGW_RUNTIME_DLLS)
    get_filename_component(folder "${dll}" DIRECTORY)
    list(APPEND dll_folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES dll_folders)
  list(JOIN dll_folders ":" dll_folders)
  set(PENDRA_WINE_DLL_FOLDERS "${dll_folders}")
  set(PENDRA_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine/prefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/tests/support/wine-run;${PENDRA_WINE_PREFIX};${dll_folders}")
endif()

# GCC 12 at -O3 warns of overlapping copies inside std::string that cannot happen (its
# known false positive); the Linux build at its own optimisation level does not see it.
target_compile_options(pendra_build_options INTERFACE -Wno-restrict)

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

# pendra_windows_program(<target> <description> <execution level> [CONSOLE]): a program as
# Windows users meet it: a window program is built for the GUI subsystem, so that no console
# window opens beside it (its runs without a window print to the console they were started
# from); every program carries the suite's icon, version information and a manifest. The
# manifest asks for the current common controls, tells that the program copes with the
# screen's scaling as Qt does, and names the execution level, which also keeps Windows from
# guessing one from a name like "setup".
enable_language(RC)
function(pendra_windows_program target description level)
  if(NOT "CONSOLE" IN_LIST ARGN)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  set(stem ${CMAKE_CURRENT_BINARY_DIR}/${target}_windows)
  set(version "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  file(CONFIGURE OUTPUT ${stem}.manifest @ONLY CONTENT [[
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="velmora.Pendra.@target@" version="@PROJECT_VERSION@.0.0"/>
  <description>@description@</description>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="@level@" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
    </application>
  </compatibility>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>
    </windowsSettings>
  </application>
</assembly>
]])
  file(CONFIGURE OUTPUT ${stem}.rc @ONLY CONTENT [[
#include <windows.h>
1 ICON "@PROJECT_SOURCE_DIR@/medium/PendraProg/Pendra.ico"
1 24 "@stem@.manifest"
1 VERSIONINFO
FILEVERSION @version@
PRODUCTVERSION @version@
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040704B0"
    BEGIN
      VALUE "CompanyName", "velmora systeme gmbh"
      VALUE "FileDescription", "@description@"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "ProductName", "Pendra"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
      VALUE "OriginalFilename", "$<TARGET_FILE_NAME:@target@>"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0407, 1200
  END
END
]])
  file(GENERATE OUTPUT ${stem}_generated.rc INPUT ${stem}.rc)
  set_source_files_properties(${stem}_generated.rc PROPERTIES GENERATED TRUE)
  target_sources(${target} PRIVATE ${stem}_generated.rc)
endfunction()

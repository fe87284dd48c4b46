#pragma once

// The ODBC API. Windows' ODBC headers use its basic types without including them.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>

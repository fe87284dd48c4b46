#pragma once

#include <QByteArray>
#include <QString>

#include "platform/odbc_api.h"

#include <cstddef>
#include <string>

// The ODBC calls that carry text. The driver manager here speaks UTF-8 through its narrow
// functions; on Windows text goes through the wide functions, the only ones every driver
// manager there converts, and is handed on as UTF-8 all the same.
namespace pendra::platform::odbc_text {

// The C type values are read as, and the bytes of one of its characters' code units.
SQLSMALLINT charType();
std::size_t unitSize();
// Appends `size` bytes read as charType() to `utf8`.
void appendAsUtf8(const char* data, std::size_t size, std::string& utf8);

SQLRETURN driverConnect(SQLHDBC connection, const QString& connectionText);
SQLRETURN execDirect(SQLHSTMT statement, const QString& text);
// The text and the five-character state of a diagnostic record; fails as SQLGetDiagRec does
// past the last one.
SQLRETURN diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                         QString* text, QString* state);
// A text value of SQLGetInfo, empty when the driver has none.
QString infoText(SQLHDBC connection, SQLUSMALLINT info);
SQLRETURN describeColumn(SQLHSTMT statement, SQLUSMALLINT column, QByteArray* utf8Name,
                         SQLSMALLINT* sqlType);

}  // namespace pendra::platform::odbc_text

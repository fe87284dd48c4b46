/*
 * Implements the text calls through the narrow ODBC functions, which this driver manager takes as
 * UTF-8, so charType() is SQL_C_CHAR, a code unit is one byte and appendAsUtf8 copies bytes
 * unchanged. Each outgoing QString becomes a UTF-8 byte array that lives for the call. Replies
 * land in zeroed fixed arrays and are decoded up to their first NUL; the lengths the calls return
 * go unused.
 */
#include "platform/odbc_text.h"

#include <array>

namespace pendra::platform::odbc_text {

namespace {

// The pointer stays valid only while `utf8` lives unchanged; QByteArray keeps a NUL after its
// data, and SQL_NTS relies on it.
SQLCHAR* sqlText(QByteArray& utf8) {
    return reinterpret_cast<SQLCHAR*>(utf8.data());
}

}  // namespace

SQLSMALLINT charType() {
    return SQL_C_CHAR;
}

std::size_t unitSize() {
    return 1;
}

void appendAsUtf8(const char* data, std::size_t size, std::string& utf8) {
    utf8.append(data, size);
}

SQLRETURN driverConnect(SQLHDBC connection, const QString& connectionText) {
    QByteArray text = connectionText.toUtf8();
    return SQLDriverConnect(connection, nullptr, sqlText(text), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

SQLRETURN execDirect(SQLHSTMT statement, const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return SQLExecDirect(statement, sqlText(utf8), SQL_NTS);
}

SQLRETURN diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                         QString* text, QString* stateText) {
    // The state takes five characters plus the NUL, and a message longer than 1023 bytes comes
    // back cut; when nothing is written, the zeroed arrays decode to empty strings.
    std::array<SQLCHAR, 6> state{};
    std::array<SQLCHAR, 1024> message{};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, record, state.data(), &nativeError, message.data(),
                      static_cast<SQLSMALLINT>(message.size()), &length);
    *text = QString::fromUtf8(reinterpret_cast<const char*>(message.data()));
    *stateText = QString::fromUtf8(reinterpret_cast<const char*>(state.data()));
    return rc;
}

QString infoText(SQLHDBC connection, SQLUSMALLINT info) {
    std::array<SQLCHAR, 256> text{};
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetInfo(connection, info, text.data(), static_cast<SQLSMALLINT>(text.size()), &length);
    return SQL_SUCCEEDED(rc) ? QString::fromUtf8(reinterpret_cast<const char*>(text.data()))
                             : QString();
}

SQLRETURN describeColumn(SQLHSTMT statement, SQLUSMALLINT column, QByteArray* utf8Name,
                         SQLSMALLINT* sqlType) {
    // Names of 256 bytes or more come back cut to 255, and the size, digits and nullability are
    // discarded.
    std::array<SQLCHAR, 256> name{};
    SQLSMALLINT nameLength = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const SQLRETURN rc =
        SQLDescribeCol(statement, column, name.data(), static_cast<SQLSMALLINT>(name.size()),
                       &nameLength, sqlType, &size, &digits, &nullable);
    *utf8Name = QByteArray(reinterpret_cast<const char*>(name.data()));
    return rc;
}

}  // namespace pendra::platform::odbc_text

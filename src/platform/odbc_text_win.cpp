/*
 * Implements the text calls through the wide ODBC functions. Each QString goes out as UTF-16 in a
 * std::u16string that lives for the call, and replies are read into zeroed SQLWCHAR arrays and
 * decoded up to their first zero unit. Column values fetched as SQL_C_WCHAR are turned into UTF-8
 * by appendAsUtf8, so callers get UTF-8 here too.
 */
#include "platform/odbc_text.h"

#include <array>

namespace pendra::platform::odbc_text {

namespace {

// SQLWCHAR is the UTF-16 code unit, as QString's.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

// Taking a non-const string makes data() yield the writable pointer the ODBC functions ask for;
// the string's terminating zero unit ends the text for SQL_NTS.
SQLWCHAR* sqlText(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

QString fromWide(const SQLWCHAR* text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

SQLSMALLINT charType() {
    return SQL_C_WCHAR;
}

std::size_t unitSize() {
    return sizeof(SQLWCHAR);
}

void appendAsUtf8(const char* data, std::size_t size, std::string& utf8) {
    // `size` counts bytes, so 6 bytes become 3 UTF-16 code units, and an odd last byte is dropped.
    const QByteArray converted = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                                    static_cast<qsizetype>(size / sizeof(char16_t)))
                                     .toUtf8();
    utf8.append(converted.constData(), static_cast<std::size_t>(converted.size()));
}

SQLRETURN driverConnect(SQLHDBC connection, const QString& connectionText) {
    std::u16string text = wide(connectionText);
    return SQLDriverConnectW(connection, nullptr, sqlText(text), SQL_NTS, nullptr, 0, nullptr,
                             SQL_DRIVER_NOPROMPT);
}

SQLRETURN execDirect(SQLHSTMT statement, const QString& text) {
    std::u16string utf16 = wide(text);
    return SQLExecDirectW(statement, sqlText(utf16), SQL_NTS);
}

SQLRETURN diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                         QString* text, QString* stateText) {
    // The state takes five characters plus a zero unit; when nothing is written, the zeroed arrays
    // give empty strings.
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 1024> message{};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRecW(handleType, handle, record, state.data(), &nativeError, message.data(),
                       static_cast<SQLSMALLINT>(message.size()), &length);
    *text = fromWide(message.data());
    *stateText = fromWide(state.data());
    return rc;
}

QString infoText(SQLHDBC connection, SQLUSMALLINT info) {
    std::array<SQLWCHAR, 256> text{};
    SQLSMALLINT length = 0;
    // SQLGetInfoW takes the buffer length in bytes, here 512, while SQLGetDiagRecW and
    // SQLDescribeColW take it in characters, which is why they get message.size() and name.size().
    const SQLRETURN rc =
        SQLGetInfoW(connection, info, text.data(), static_cast<SQLSMALLINT>(sizeof text), &length);
    return SQL_SUCCEEDED(rc) ? fromWide(text.data()) : QString();
}

SQLRETURN describeColumn(SQLHSTMT statement, SQLUSMALLINT column, QByteArray* utf8Name,
                         SQLSMALLINT* sqlType) {
    std::array<SQLWCHAR, 256> name{};
    SQLSMALLINT nameLength = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const SQLRETURN rc =
        SQLDescribeColW(statement, column, name.data(), static_cast<SQLSMALLINT>(name.size()),
                        &nameLength, sqlType, &size, &digits, &nullable);
    *utf8Name = fromWide(name.data()).toUtf8();
    return rc;
}

}  // namespace pendra::platform::odbc_text

/*
 * Does the same as the POSIX version, but matches Windows error codes. For each code in the table
 * it fetches the system's message through FormatMessageW and looks for that message in Qt's
 * description. Several codes share one German text, such as file-not-found and path-not-found.
 * Every call to germanSystemError can format up to 20 messages, one per table row, until one
 * matches.
 */
#include "platform/system_error_text.h"

#include "platform/system_win.h"

#include <array>
#include <utility>

namespace pendra::platform {

namespace {

// The errors a file, folder or program start usually meets, in the words of the POSIX table.
constexpr std::array<std::pair<DWORD, const char*>, 20> kGermanTexts{{
    {ERROR_ACCESS_DENIED, "Zugriff verweigert"},
    {ERROR_FILE_NOT_FOUND, "Datei oder Verzeichnis nicht gefunden"},
    {ERROR_PATH_NOT_FOUND, "Datei oder Verzeichnis nicht gefunden"},
    {ERROR_FILE_EXISTS, "Die Datei existiert bereits"},
    {ERROR_ALREADY_EXISTS, "Die Datei existiert bereits"},
    {ERROR_DISK_FULL, "Auf dem Datenträger ist kein Platz mehr frei"},
    {ERROR_HANDLE_DISK_FULL, "Auf dem Datenträger ist kein Platz mehr frei"},
    {ERROR_FILE_TOO_LARGE, "Die Datei ist zu groß"},
    {ERROR_WRITE_PROTECT, "Das Dateisystem ist schreibgeschützt"},
    {ERROR_CRC, "Ein-/Ausgabefehler"},
    {ERROR_IO_DEVICE, "Ein-/Ausgabefehler"},
    {ERROR_SHARING_VIOLATION, "Das Gerät oder die Datei ist belegt"},
    {ERROR_LOCK_VIOLATION, "Das Gerät oder die Datei ist belegt"},
    {ERROR_TOO_MANY_OPEN_FILES, "Zu viele offene Dateien"},
    {ERROR_FILENAME_EXCED_RANGE, "Der Dateiname ist zu lang"},
    {ERROR_DIRECTORY, "Ein Teil des Pfades ist kein Verzeichnis"},
    {ERROR_BAD_EXE_FORMAT, "Die Datei ist kein ausführbares Programm"},
    {ERROR_NOT_ENOUGH_MEMORY, "Nicht genügend Arbeitsspeicher"},
    {ERROR_OUTOFMEMORY, "Nicht genügend Arbeitsspeicher"},
    {ERROR_INVALID_PARAMETER, "Ungültiges Argument"},
}};

// The system's text for an error, in the language Qt asks for when it describes one.
QString systemText(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text itself and writes its
    // address into buffer. That is why the address of the pointer is passed, cast to wchar_t*.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When formatting fails, buffer stays null and the empty text is returned, which the caller
    // then skips.
    if (buffer == nullptr) {
        return {};
    }
    const LocalMemory owned(buffer);
    // trimmed removes the line break that system messages end with, so the text can be found
    // inside Qt's longer description.
    return QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed();
}

}  // namespace

QString germanSystemError(const QString& qtDescription) {
    // Codes are tried in table order and the first match wins.
    for (const auto& [number, german] : kGermanTexts) {
        const QString text = systemText(number);
        // The empty check is needed because every text contains the empty one; without it, any
        // code the system cannot describe would match.
        if (!text.isEmpty() && qtDescription.contains(text, Qt::CaseInsensitive)) {
            return QString::fromUtf8(german);
        }
    }
    return QStringLiteral("unbekannter Systemfehler");
}

}  // namespace pendra::platform

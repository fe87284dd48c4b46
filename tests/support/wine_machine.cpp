/*
 * Prepares and resets the shared Wine prefix that the Windows-build tests run on.
 * clearSuiteSettings wipes the suite's ini file and registry keys. clearMachineValues and
 * restoreMachineValues work as a pair over one fixed list of machine values: the first copies each
 * present value under kSaved and then deletes it, and the second writes those copies back. The
 * copy is made only while kSaved is absent, so repeated clears keep the prefix's first values
 * rather than a test's leftovers. hostPath and runFolder translate between Windows and host paths
 * through Wine's kernel32 export and the PENDRA_WINE_RUN variable.
 */
#include "support/wine_machine.h"

#include "platform/registry_store.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <stdexcept>

namespace pendra::test::wine {

namespace {

using platform::RegistryStore;
using platform::RegValue;

// Where the prefix's own values of the machine are kept while tests change them.
const QString kSaved = QStringLiteral("Software\\Pendra-Test\\Saved");

// Names one value in the system registry store by its key path and value name, both as Latin-1
// literals.
struct MachineValue {
    const char* key;
    const char* name;
};

// The save, clear and restore loops all walk this one list, so a value added here is saved,
// removed and put back by all three.
constexpr MachineValue kMachineValues[] = {
    {"Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Desktop"},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Start Menu"},
    {"System\\CurrentControlSet\\Control\\Session Manager\\Environment", "Path"},
};

// The saved copy's name holds the key as well, as two keys may have values of one name.
QString savedName(const MachineValue& value) {
    return QString::fromLatin1(value.key) + QLatin1Char('\\') + QString::fromLatin1(value.name);
}

void saveMachineValues(RegistryStore& machine) {
    machine.createKey(kSaved);
    for (const MachineValue& value : kMachineValues) {
        RegValue data;
        // Only values that exist are copied. A missing one leaves no saved copy, and
        // restoreMachineValues reads that as "delete it again".
        if (machine
                .queryValue(QString::fromLatin1(value.key), QString::fromLatin1(value.name), &data)
                .ok()) {
            machine.setValue(kSaved, savedName(value), data);
        }
    }
}

}  // namespace

void clearSuiteSettings() {
    QFile::remove(platform::getWindowsDirectory(MAX_PATH) + QStringLiteral("/Pendra.ini"));
    RegistryStore machine = RegistryStore::system();
    machine.deleteKey(QStringLiteral("Software\\velmora systeme gmbh"),
                      RegistryStore::Subkeys::Delete);
    machine.deleteKey(
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe"));
}

void clearMachineValues() {
    RegistryStore machine = RegistryStore::system();
    // The copy is taken only while kSaved is missing, so a second clear with no restore in between
    // cannot overwrite the prefix's values with ones a test set.
    if (!machine.keyExists(kSaved).ok()) {
        saveMachineValues(machine);
    }
    for (const MachineValue& value : kMachineValues) {
        machine.deleteValue(QString::fromLatin1(value.key), QString::fromLatin1(value.name));
    }
}

void restoreMachineValues() {
    RegistryStore machine = RegistryStore::system();
    for (const MachineValue& value : kMachineValues) {
        const QString key = QString::fromLatin1(value.key);
        const QString name = QString::fromLatin1(value.name);
        RegValue data;
        // With no saved copy the prefix never had this value, so one a test set is removed instead
        // of kept; with a copy, the key is created first because a test may have left it without
        // that key.
        if (machine.queryValue(kSaved, savedName(value), &data).ok()) {
            machine.createKey(key);
            machine.setValue(key, name, data);
        } else {
            machine.deleteValue(key, name);
        }
    }
}

QString hostPath(const QString& windowsPath) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    // wine_get_unix_file_name is exported from kernel32 only under Wine, so a null lookup means
    // the tests are not running under Wine.
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        throw std::runtime_error("the tests of the Windows build run under Wine");
    }
    const std::wstring native = QDir::toNativeSeparators(windowsPath).toStdWString();
    char* host = unixFileName(native.c_str());
    if (host == nullptr) {
        throw std::runtime_error("no host path for " + windowsPath.toStdString());
    }
    const QString result = QString::fromUtf8(host);
    ::HeapFree(::GetProcessHeap(), 0, host);
    return result;
}

QString runFolder() {
    const QString folder = qEnvironmentVariable("PENDRA_WINE_RUN");
    if (folder.isEmpty()) {
        throw std::runtime_error("PENDRA_WINE_RUN is not set: start the tests with ctest");
    }
    // PENDRA_WINE_RUN holds a host path; putting Z: in front gives the Windows path under which
    // Wine's Z: drive shows the host root.
    return QStringLiteral("Z:") + folder;
}

}  // namespace pendra::test::wine

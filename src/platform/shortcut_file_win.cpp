#include "platform/shortcut_file.h"

#include "platform/codepage.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <memory>

namespace pendra::platform {

namespace {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComObject = std::unique_ptr<Interface, Releaser>;

// The component library for this thread, as long as the object lives; a thread that has it in
// another mode already can use the shell link all the same.
class ComLibrary {
public:
    ComLibrary() : result_(CoInitialize(nullptr)) {}
    ~ComLibrary() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComLibrary(const ComLibrary&) = delete;
    ComLibrary& operator=(const ComLibrary&) = delete;

    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

bool describe(IShellLinkA& link, const Shortcut& shortcut) {
    return SUCCEEDED(link.SetPath(toAnsi(QDir::toNativeSeparators(shortcut.target)).constData())) &&
           SUCCEEDED(link.SetDescription(toAnsi(shortcut.description).constData())) &&
           SUCCEEDED(link.SetArguments(toAnsi(shortcut.arguments).constData())) &&
           SUCCEEDED(link.SetWorkingDirectory(
               toAnsi(QDir::toNativeSeparators(shortcut.workingDirectory)).constData())) &&
           SUCCEEDED(
               link.SetIconLocation(toAnsi(QDir::toNativeSeparators(shortcut.iconFile)).constData(),
                                    shortcut.iconIndex));
}

}  // namespace

// The file name goes through the ANSI code page, as the shell link's own text does, and must
// fit the system's path limit.
bool saveShortcut(const QString& shortcutPath, const Shortcut& shortcut) {
    const std::wstring file =
        fromAnsi(toAnsi(QDir::toNativeSeparators(shortcutPath))).toStdWString();
    const ComLibrary library;
    if (!library.usable() || file.size() >= MAX_PATH) {
        return false;
    }
    IShellLinkA* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&rawLink)))) {
        return false;
    }
    const ComObject<IShellLinkA> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (!describe(*link, shortcut) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) {
        return false;
    }
    const ComObject<IPersistFile> persist(rawFile);
    return SUCCEEDED(persist->Save(file.c_str(), TRUE));
}

QString shortcutFilePath(const QString& shortcutPath) {
    return shortcutPath;
}

// The link file itself: Qt takes a shell link for a link to its target, and one whose target
// is gone for no file at all.
bool deleteShortcut(const QString& shortcutPath) {
    return DeleteFileW(QDir::toNativeSeparators(shortcutPath).toStdWString().c_str()) != 0;
}

}  // namespace pendra::platform

/*
 * Saves a .lnk file through saveShortcut, reads it back through the system's COM shell link
 * object, and checks that all six fields come back as given before deleting the file. readBack
 * returns an empty list when any COM step fails, so a shortcut the system cannot load shows up as
 * a mismatch in the comparison rather than as a crash.
 */
#include "platform/codepage.h"
#include "platform/shortcut_file.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

namespace {

// The shortcut as the system's shell link object reads it back: target, description,
// arguments, working folder, icon file and index.
QStringList readBack(const QString& file) {
    // Each call is paired with the CoUninitialize at the end, whether or not the load worked.
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    IPersistFile* persist = nullptr;
    QStringList fields;
    // The && chain stops at the first failing step and leaves fields empty. Only the interfaces
    // actually obtained are released below.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(QDir::toNativeSeparators(file).toStdWString().c_str(), 0))) {
        // One buffer is reused for each ANSI field. fromAnsi turns it into a QString, so the
        // umlauts in the description must survive the round trip.
        char text[MAX_PATH] = {};
        // The icon index starts at -1, so a GetIconLocation that fills nothing cannot pass as the
        // expected "2".
        int icon = -1;
        link->GetPath(text, MAX_PATH, nullptr, 0);
        fields << fromAnsi(text);
        link->GetDescription(text, MAX_PATH);
        fields << fromAnsi(text);
        link->GetArguments(text, MAX_PATH);
        fields << fromAnsi(text);
        link->GetWorkingDirectory(text, MAX_PATH);
        fields << fromAnsi(text);
        link->GetIconLocation(text, MAX_PATH, &icon);
        fields << fromAnsi(text) << QString::number(icon);
    }
    if (persist != nullptr) {
        persist->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    CoUninitialize();
    return fields;
}

}  // namespace

TEST(ShortcutWindows, AShellLinkIsSavedReadableByTheSystemAndDeletedAgain) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra Einstellungen.lnk"));
    const QString folder = QDir::toNativeSeparators(box.path());
    const QString target = folder + QStringLiteral("\\Pendra.ini.exe");
    // The target is created as an empty file so that the shortcut points at something that exists.
    QFile(target).open(QIODevice::WriteOnly);
    // The arguments hold quotes and a space, to check that they are stored exactly as given.
    ASSERT_TRUE(saveShortcut(
        file, {target, QStringLiteral("Pendra Einstellungen für Büro"),
               QStringLiteral("/a \"b c\""), folder, folder + QStringLiteral("\\Pendra.ico"), 2}));
    EXPECT_EQ(readBack(file),
              (QStringList{target, QStringLiteral("Pendra Einstellungen für Büro"),
                           QStringLiteral("/a \"b c\""), folder,
                           folder + QStringLiteral("\\Pendra.ico"), QStringLiteral("2")}));
    EXPECT_TRUE(deleteShortcut(file));
    EXPECT_FALSE(QFile::exists(file));
}

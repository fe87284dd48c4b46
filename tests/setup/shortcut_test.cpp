/*
 * Tests GetCommonFolder against shell folder values written into the sandbox's registry, and on
 * POSIX only CreateShortcut's desktop entry. GetCommonFolder gives an empty string for a name with
 * no value, finds names regardless of letter case, and drops trailing separators. The shortcut
 * test runs in the PosixOnly fixture under the alias CreateShortcutPosix. It checks that a missing
 * Desktop folder gives 0, that a linked Pendra.desktop is replaced by a real file without touching
 * the link's target, and that the entry passes desktop-file-validate.
 */
#include "setup/installation/shortcut.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::platform::nativePath;
using pendra::platform::RegistryStore;
using pendra::platform::RegValue;
using pendra::test::Sandbox;

using CreateShortcutPosix = pendra::test::PosixOnly;

namespace {

// The machine-wide shell folders key, which GetCommonFolder reads.
const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

}  // namespace

TEST(GetCommonFolder, ReadsShellFoldersWithoutTrailingSeparators) {
    const Sandbox box;
    // Before anything is written, an unknown folder name gives an empty string, not an error.
    EXPECT_EQ(GetCommonFolder(QStringLiteral("Common Desktop")), QString());
    RegistryStore machine = RegistryStore::system();
    ASSERT_TRUE(machine.createKey(kShellFolders).ok());
    ASSERT_TRUE(
        machine
            .setValue(kShellFolders, QStringLiteral("Common Desktop"),
                      RegValue::fromText(nativePath(QStringLiteral("/home/anna/Schreibtisch//"))))
            .ok());
    // Asked in lower case, it still finds the value, and the two trailing separators are both
    // gone.
    EXPECT_EQ(GetCommonFolder(QStringLiteral("common desktop")),
              nativePath(QStringLiteral("/home/anna/Schreibtisch")));
    // A different name under the same key still gives an empty string.
    EXPECT_EQ(GetCommonFolder(QStringLiteral("Common Start Menu")), QString());
}

namespace {

// desktop-file-validate's verdict: empty when the entry is valid, else its complaints.
QString validationErrors(const QString& entry) {
    QProcess validate;
    validate.start(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")),
                   {entry});
    // The wait is capped at 30 seconds; a validator that cannot start or finish gives a message,
    // so the test fails.
    if (!validate.waitForFinished(30000)) {
        return QStringLiteral("desktop-file-validate did not run");
    }
    const QString output = QString::fromUtf8(validate.readAll());
    return validate.exitCode() == 0 ? QString() : output;
}

}  // namespace

TEST_F(CreateShortcutPosix, WritesAValidDesktopEntryQuotingPathsWithBlanks) {
    const Sandbox box;
    const QString dir = box.path(QStringLiteral("Programme/Pendra Buchhaltung/"));
    // The Desktop folder does not exist yet, so CreateShortcut writes nothing and returns 0.
    ASSERT_EQ(CreateShortcut(dir + QStringLiteral("Pendra.mde"),
                             box.path(QStringLiteral("Desktop/Pendra.lnk")),
                             QStringLiteral("Pendra"), QStringLiteral("/x \"mit Leer\" 100%"), dir,
                             dir + QStringLiteral("Pendra.ico"), 0),
              0);

    ASSERT_TRUE(QDir().mkpath(box.path(QStringLiteral("Desktop"))));
    box.writeFile(QStringLiteral("fremd.desktop"), "fremd");
    QFile::link(box.path(QStringLiteral("fremd.desktop")),
                box.path(QStringLiteral("Desktop/Pendra.desktop")));
    // Now Desktop exists, with Pendra.desktop a link to the foreign file; the call returns 1.
    ASSERT_EQ(CreateShortcut(dir + QStringLiteral("Pendra.mde"),
                             box.path(QStringLiteral("Desktop/Pendra.lnk")),
                             QStringLiteral("Pendra"), QStringLiteral("/x \"mit Leer\" 100%"), dir,
                             dir + QStringLiteral("Pendra.ico"), 0),
              1);
    const QString entry = box.path(QStringLiteral("Desktop/Pendra.desktop"));
    // The link is replaced by a real file, and the file it pointed at keeps its text.
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.desktop")), "fremd");
    EXPECT_EQ(validationErrors(entry), QString());

    const QString text = QString::fromUtf8(box.readFile(QStringLiteral("Desktop/Pendra.desktop")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Pendra\n")));
    // Exec quotes the program path because of its blank and doubles the percent sign, which
    // desktop entries use to start a field code.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + dir +
                              QStringLiteral("Pendra.mde\" /x \"mit Leer\" 100%%\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=") + dir + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + dir + QStringLiteral("Pendra.ico\n")));
}

/*
 * Checks on POSIX that CreateShortcut turns a shortcut request for a .lnk name into a desktop
 * entry. The first call, made before the Desktop folder exists, returns 0. Once the folder exists
 * and Pendra.desktop there is a link to another file, the call returns 1 and replaces the link
 * with a real file, leaving the linked file as it was. The entry must pass desktop-file-validate,
 * with the program path quoted because of its blank and the percent sign in the arguments doubled.
 */
#include "setup/shortcut.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::Sandbox;

namespace {

// desktop-file-validate's verdict: empty when the entry is valid, else its complaints.
QString validationErrors(const QString& entry) {
    QProcess validate;
    validate.start(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")),
                   {entry});
    // A missing or hanging validator gives a non-empty text after at most 30 seconds, so the test
    // fails instead of passing silently.
    if (!validate.waitForFinished(30000)) {
        return QStringLiteral("desktop-file-validate did not run");
    }
    const QString output = QString::fromUtf8(validate.readAll());
    return validate.exitCode() == 0 ? QString() : output;
}

}  // namespace

TEST(CreateShortcutPosix, WritesAValidDesktopEntryQuotingPathsWithBlanks) {
    const Sandbox box;
    const QString dir = box.path(QStringLiteral("Programme/Pendra Buchhaltung/"));
    // With no Desktop folder yet, nothing is written and the result is 0.
    ASSERT_EQ(CreateShortcut(dir + QStringLiteral("Pendra.mde"),
                             box.path(QStringLiteral("Desktop/Pendra.lnk")),
                             QStringLiteral("Pendra"), QStringLiteral("/x \"mit Leer\" 100%"), dir,
                             dir + QStringLiteral("Pendra.ico"), 0),
              0);

    ASSERT_TRUE(QDir().mkpath(box.path(QStringLiteral("Desktop"))));
    box.writeFile(QStringLiteral("fremd.desktop"), "fremd");
    // Pendra.desktop is a link to a file outside Desktop, which must not be written through.
    QFile::link(box.path(QStringLiteral("fremd.desktop")),
                box.path(QStringLiteral("Desktop/Pendra.desktop")));
    ASSERT_EQ(CreateShortcut(dir + QStringLiteral("Pendra.mde"),
                             box.path(QStringLiteral("Desktop/Pendra.lnk")),
                             QStringLiteral("Pendra"), QStringLiteral("/x \"mit Leer\" 100%"), dir,
                             dir + QStringLiteral("Pendra.ico"), 0),
              1);
    const QString entry = box.path(QStringLiteral("Desktop/Pendra.desktop"));
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.desktop")), "fremd");
    EXPECT_EQ(validationErrors(entry), QString());

    const QString text = QString::fromUtf8(box.readFile(QStringLiteral("Desktop/Pendra.desktop")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Pendra\n")));
    // The program path is quoted because of its blank, and "100%" becomes "100%%".
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + dir +
                              QStringLiteral("Pendra.mde\" /x \"mit Leer\" 100%%\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=") + dir + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + dir + QStringLiteral("Pendra.ico\n")));
}

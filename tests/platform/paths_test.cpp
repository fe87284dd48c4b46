/*
 * Tests the path helpers: existence checks that match names in any case, joining, case resolution
 * on POSIX systems, and the Windows rules for roots, trailing separators, native spelling, folder
 * levels and drive lists. PathsPosix and PathsWindows alias the PosixOnly and WindowsOnly fixtures
 * from the test support. Each Sandbox gives a test its own folder, reached through box.path.
 */
#include "platform/paths.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

using PathsPosix = pendra::test::PosixOnly;
using PathsWindows = pendra::test::WindowsOnly;

TEST(Paths, AFolderIsNoFileAndUmlautsMatchInEitherCase) {
    const Sandbox box;
    // The file is written with an uppercase Ü and found with a lowercase ü, so case matching
    // covers non-ASCII letters.
    box.writeFile(QStringLiteral("Übersicht.txt"), "x");
    QDir().mkpath(box.path(QStringLiteral("Ordner")));
    EXPECT_TRUE(fileExists(box.path(QStringLiteral("übersicht.TXT"))));
    // An existing folder with a matching name still makes fileExists false.
    EXPECT_FALSE(fileExists(box.path(QStringLiteral("ordner"))));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(Paths, JoinPutsExactlyOneSeparator) {
    // A trailing slash on the first part is kept, not doubled; without one, folderSeparator() is
    // inserted, so the second expectation depends on the system.
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a"), QStringLiteral("b")),
              QStringLiteral("/a") + folderSeparator() + QStringLiteral("b"));
}

// Linux matches no names without regard to case: the resolver finds the one existing spelling.
// Windows does so itself and keeps names as written.
TEST_F(PathsPosix, NamesInOtherLetterCaseResolveToTheOneExistingFile) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Datev/Damo32.ini"), "x");
    // Only this spelling exists on disk, so every other spelling must resolve to it.
    const QString existing = box.path(QStringLiteral("Datev/Damo32.ini"));

    EXPECT_EQ(resolvePath(box.path(QStringLiteral("Datev/damo32.ini"))), existing);
    // Folder and file name are both resolved, not only the last part.
    EXPECT_EQ(resolvePath(box.path(QStringLiteral("DATEV/DAMO32.INI"))), existing);
    // fileExists resolves case as well, so a lowercase spelling still finds the file.
    EXPECT_TRUE(fileExists(box.path(QStringLiteral("datev/damo32.ini"))));
}

TEST_F(PathsPosix, AMissingNameStaysAsWrittenBelowTheResolvedFolders) {
    const Sandbox box;
    QDir().mkpath(box.path(QStringLiteral("Tmp")));
    // The existing folder takes its on-disk spelling Tmp; the missing file keeps the name as
    // given.
    EXPECT_EQ(resolvePath(box.path(QStringLiteral("tmp/FIBU-BW.Kasse.txt"))),
              box.path(QStringLiteral("Tmp/FIBU-BW.Kasse.txt")));
    // When no folder matches either, the path comes back unchanged.
    EXPECT_EQ(resolvePath(box.path(QStringLiteral("neu/Neu.txt"))),
              box.path(QStringLiteral("neu/Neu.txt")));
}

// One table row: the input, its expected root length, and the expected results of trimmedFolder
// and withTrailingSeparator.
struct Spelling {
    const char* path;
    qsizetype root;
    const char* trimmed;
    const char* withSeparator;
};

TEST_F(PathsWindows, RootsAndTrailingSeparatorsAsWindowsSpellsThem) {
    const Spelling spellings[] = {
        {R"(C:\Programme\Pendra\)", 3, R"(C:\Programme\Pendra)", R"(C:\Programme\Pendra\)"},
        {R"(C:\)", 3, R"(C:\)", R"(C:\)"},
        {"d:/Daten//", 3, "d:/Daten", "d:/Daten\\"},
        {R"(\\server\share\Pendra\)", 15, R"(\\server\share\Pendra)", R"(\\server\share\Pendra\)"},
        {R"(\\server\share)", 14, R"(\\server\share)", R"(\\server\share\)"},
        {R"(\\server\)", 0, R"(\\server)", R"(\\server\)"},
        {R"(C:Pendra\)", 0, "C:Pendra", R"(C:Pendra\)"},
        {R"(\Pendra)", 0, R"(\Pendra)", R"(\Pendra\)"},
        {"/opt/Pendra/", 0, "/opt/Pendra", "/opt/Pendra\\"},
    };
    for (const Spelling& s : spellings) {
        const QString path = QString::fromLatin1(s.path);
        EXPECT_EQ(rootLength(path), s.root) << s.path;
        // Absolute exactly when the root is non-empty, so one column drives both checks.
        EXPECT_EQ(isAbsolutePath(path), s.root > 0) << s.path;
        EXPECT_EQ(trimmedFolder(path), QString::fromLatin1(s.trimmed)) << s.path;
        EXPECT_EQ(withTrailingSeparator(path), QString::fromLatin1(s.withSeparator)) << s.path;
    }
    // Unlike trimmedFolder, withoutTrailingSeparators strips even the root's backslash, leaving
    // the drive C:.
    EXPECT_EQ(withoutTrailingSeparators(QStringLiteral(R"(C:\)")), QStringLiteral("C:"));
}

TEST_F(PathsWindows, JoinedAndShownWithBackslashes) {
    EXPECT_EQ(folderSeparator(), QLatin1Char('\\'));
    EXPECT_EQ(joinPath(QStringLiteral(R"(C:\Pendra)"), QStringLiteral("Pendra.ini")),
              QStringLiteral(R"(C:\Pendra\Pendra.ini)"));
    // A first part that already ends in a slash keeps it; joinPath converts no separators.
    EXPECT_EQ(joinPath(QStringLiteral("C:/Temp/"), QStringLiteral("Setup.lst")),
              QStringLiteral("C:/Temp/Setup.lst"));
    // nativePath converts every slash, the trailing one included.
    EXPECT_EQ(nativePath(QStringLiteral("C:/Programme/Pendra/")),
              QStringLiteral(R"(C:\Programme\Pendra\)"));
    // Doubled separators make no empty level, and the trailing one adds none.
    EXPECT_EQ(
        folderLevels(QStringLiteral(R"(C:\Programme//Pendra\)")),
        (QStringList{QStringLiteral("C:"), QStringLiteral("Programme"), QStringLiteral("Pendra")}));
}

TEST_F(PathsWindows, TheFolderTreeShowsTheFixedDrivesByLetterAndColon) {
    const QStringList drives = fixedDrives();
    EXPECT_TRUE(drives.contains(QStringLiteral("C:"))) << drives.join(u' ').toStdString();
    // Every entry must be one uppercase letter and a colon, with no separator after it.
    const QRegularExpression driveName(QStringLiteral("^[A-Z]:$"));
    for (const QString& drive : drives) {
        EXPECT_TRUE(driveName.match(drive).hasMatch()) << drive.toStdString();
    }
}

/*
 * Checks the Windows spelling of paths: root lengths for drive and UNC forms, trimming and adding
 * trailing separators, joining and converting with backslashes, splitting into folder levels, and
 * the list of fixed drives.
 */
#include "platform/paths.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pendra::platform;

// One table row: the input, its expected root length, and the expected results of trimmedFolder
// and withTrailingSeparator.
struct Spelling {
    const char* path;
    qsizetype root;
    const char* trimmed;
    const char* withSeparator;
};

TEST(PathsWindows, RootsAndTrailingSeparatorsAsWindowsSpellsThem) {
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
        EXPECT_EQ(isAbsolutePath(path), s.root > 0) << s.path;
        EXPECT_EQ(trimmedFolder(path), QString::fromLatin1(s.trimmed)) << s.path;
        EXPECT_EQ(withTrailingSeparator(path), QString::fromLatin1(s.withSeparator)) << s.path;
    }
    // Unlike trimmedFolder, this strips the root's backslash too, leaving C:.
    EXPECT_EQ(withoutTrailingSeparators(QStringLiteral(R"(C:\)")), QStringLiteral("C:"));
}

TEST(PathsWindows, JoinedAndShownWithBackslashes) {
    EXPECT_EQ(folderSeparator(), QLatin1Char('\\'));
    EXPECT_EQ(joinPath(QStringLiteral(R"(C:\Pendra)"), QStringLiteral("Pendra.ini")),
              QStringLiteral(R"(C:\Pendra\Pendra.ini)"));
    EXPECT_EQ(joinPath(QStringLiteral("C:/Temp/"), QStringLiteral("Setup.lst")),
              QStringLiteral("C:/Temp/Setup.lst"));
    EXPECT_EQ(nativePath(QStringLiteral("C:/Programme/Pendra/")),
              QStringLiteral(R"(C:\Programme\Pendra\)"));
    // Doubled separators make no empty level, and the trailing separator adds none.
    EXPECT_EQ(
        folderLevels(QStringLiteral(R"(C:\Programme//Pendra\)")),
        (QStringList{QStringLiteral("C:"), QStringLiteral("Programme"), QStringLiteral("Pendra")}));
}

TEST(PathsWindows, TheFolderTreeShowsTheFixedDrivesByLetterAndColon) {
    const QStringList drives = fixedDrives();
    EXPECT_TRUE(drives.contains(QStringLiteral("C:"))) << drives.join(u' ').toStdString();
    // Each drive is a single uppercase letter and a colon, with no trailing backslash.
    const QRegularExpression driveName(QStringLiteral("^[A-Z]:$"));
    for (const QString& drive : drives) {
        EXPECT_TRUE(driveName.match(drive).hasMatch()) << drive.toStdString();
    }
}

/*
 * Tests FileFkt's file helpers in a sandbox folder. They cover emptying or creating text files,
 * finding names in any letter case, appending Windows-1252 lines ending in CRLF and counting
 * unencodable characters, and the Failure thrown with a German message when the system refuses.
 */
#include "common/FileFkt.h"
#include "common/failure.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::common;
using pendra::test::Sandbox;

TEST(FileFkt, CreateEmptyTextFileReplacesAnExistingFileWithAnEmptyOne) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("FIBU-BW.Kasse.txt"));
    // Creates the file where none exists yet.
    common::FileFkt::CreateEmptyTextFile(file);
    EXPECT_TRUE(common::FileFkt::FilePresent(file));
    box.writeFile(QStringLiteral("FIBU-BW.Kasse.txt"), "alt\r\n");
    // The name in other letter case must reach the existing file, which is left empty rather than
    // duplicated.
    common::FileFkt::CreateEmptyTextFile(box.path(QStringLiteral("fibu-bw.kasse.TXT")));
    EXPECT_EQ(box.readFile(QStringLiteral("FIBU-BW.Kasse.txt")), QByteArray());
    // One file: Windows names it as now written, the name matching finds the old spelling.
    EXPECT_EQ(QDir(box.path()).entryList(QDir::Files).size(), 1);
}

TEST(FileFkt, AReadOnlyFileIsNotForcedAndAMissingFolderFails) {
    const Sandbox box;
    box.writeFile(QStringLiteral("fest.txt"), "bleibt");
    // Read-only for the owner: the call must throw rather than change the permissions, and the
    // content stays.
    QFile::setPermissions(box.path(QStringLiteral("fest.txt")), QFileDevice::ReadOwner);
    EXPECT_THROW(common::FileFkt::CreateEmptyTextFile(box.path(QStringLiteral("fest.txt"))),
                 Failure);
    EXPECT_EQ(box.readFile(QStringLiteral("fest.txt")), QByteArray("bleibt"));
    // A missing folder is not created; both helpers throw.
    EXPECT_THROW(common::FileFkt::CreateEmptyTextFile(box.path(QStringLiteral("fehlt/x.txt"))),
                 Failure);
    EXPECT_THROW(common::FileFkt::AppendTextLine(box.path(QStringLiteral("fehlt/x.txt")),
                                                 QStringLiteral("a")),
                 Failure);
}

TEST(FileFkt, AppendTextLineWritesWindows1252LinesWithCrLfAndCountsLostCharacters) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("OPOS-ST-OBE.txt"));
    // ü, ö and € all exist in Windows-1252, so nothing is lost and the count is 0.
    EXPECT_EQ(common::FileFkt::AppendTextLine(file, QStringLiteral("Müller@Köln@€")), 0);
    // Ł has no Windows-1252 code: it is written as '?' and counted as one lost character.
    EXPECT_EQ(common::FileFkt::AppendTextLine(file, QStringLiteral("Łukasz")), 1);
    EXPECT_EQ(box.readFile(QStringLiteral("OPOS-ST-OBE.txt")),
              QByteArray("M\xFCller@K\xF6ln@\x80\r\n?ukasz\r\n"));
}

TEST(FileFkt, FilePresentIgnoresLetterCaseAndFolders) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"), "");
    EXPECT_TRUE(common::FileFkt::FilePresent(box.path(QStringLiteral("PENDRA.INI"))));
    EXPECT_FALSE(common::FileFkt::FilePresent(box.path(QStringLiteral("Fehlt.ini"))));
    // A folder is not a file, even when it exists.
    EXPECT_FALSE(common::FileFkt::FilePresent(box.path()));
}

TEST(FileFkt, ASystemErrorIsToldInGermanOnly) {
    const Sandbox box;
    // A file where the folder should be makes creating anything below it fail.
    box.writeFile(QStringLiteral("kein-ordner"), "a file where a folder belongs");
    try {
        common::FileFkt::CreateEmptyTextFile(box.path(QStringLiteral("kein-ordner/neu.txt")));
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        // The system's cause, in German: Windows finds no such path where Linux finds a file.
        const QString message = failure.message();
        // The system reports this case differently per platform, so either ending passes.
        EXPECT_TRUE(message.endsWith(QStringLiteral(
                        "kann nicht angelegt werden: Ein Teil des Pfades ist kein Verzeichnis")) ||
                    message.endsWith(QStringLiteral(
                        "kann nicht angelegt werden: Datei oder Verzeichnis nicht gefunden")))
            << message.toStdString();
    }
}

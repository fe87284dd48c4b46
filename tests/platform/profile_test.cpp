/*
 * Tests getPrivateProfileString and writePrivateProfileString on INI files in a Sandbox: lookups
 * and defaults, cutting to a buffer size, the exact bytes a write produces, letter case in file,
 * section and key names, names and values holding line breaks or brackets, a write into a missing
 * folder, bare file names, and two writer processes at once. Most reads go through a helper whose
 * default reduces to the empty text, so a miss shows as an empty QString.
 */
#include "platform/profile.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::readBytes;
using pendra::test::Sandbox;
using pendra::test::writeBytes;

using ProfilePosix = pendra::test::PosixOnly;

namespace {

// Takes the file last, like the other arguments in the order the tests use; the default of 255
// blanks comes back empty on a miss because trailing blanks are cut from defaults.
QString read(const QString& section, const QString& key, const QString& file, int size = 255,
             const QString& fallback = QString(255, QLatin1Char(' '))) {
    return getPrivateProfileString(section, key, fallback, size, file);
}

}  // namespace

TEST(Profile, MissingFileSectionOrKeyGiveTheDefaultWithoutTrailingBlanks) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // The file does not exist yet, so only the default applies.
    EXPECT_EQ(read(QStringLiteral("tmp_Path"), QStringLiteral("tmp"), file), QString());
    // Only trailing blanks go: the leading blank of the default stays, giving " x".
    EXPECT_EQ(read(QStringLiteral("a"), QStringLiteral("b"), file, 255, QStringLiteral(" x  ")),
              QStringLiteral(" x"));

    // Keys present with empty values read as empty, the same as a missing key or section.
    box.writeFile(QStringLiteral("Pendra.ini"), "[tmp_Path]\r\ntmp=\r\n[Online]\r\nProg=\r\n");
    EXPECT_EQ(read(QStringLiteral("tmp_Path"), QStringLiteral("tmp"), file), QString());
    EXPECT_EQ(read(QStringLiteral("Online"), QStringLiteral("Prog"), file), QString());
    EXPECT_EQ(read(QStringLiteral("Online"), QStringLiteral("Fehlt"), file), QString());
    EXPECT_EQ(read(QStringLiteral("Fehlt"), QStringLiteral("Prog"), file), QString());
}

TEST(Profile, NamesMatchWithoutRegardToCaseAndValuesLoseBlanksAndOnePairOfQuotes) {
    const Sandbox box;
    // Blanks around names and values are dropped, inside section brackets too, and a value loses
    // one pair of matching double or single quotes.
    box.writeFile(QStringLiteral("Pendra.ini"),
                  "[Pendra_Path]\r\n  Db =  /opt/Tabellen  \r\n"
                  "[ Datev ]\r\ndatev=\"/opt/Datev\"\r\nWken='1'\r\nQuote=\"a\"b\"\r\n");
    // The file name is given in other letter case than the file on disk.
    const QString file = box.path(QStringLiteral("pendra.INI"));
    EXPECT_EQ(read(QStringLiteral("PENDRA_PATH"), QStringLiteral("db"), file),
              QStringLiteral("/opt/Tabellen"));
    EXPECT_EQ(read(QStringLiteral("DATEV"), QStringLiteral("DATEV"), file),
              QStringLiteral("/opt/Datev"));
    EXPECT_EQ(read(QStringLiteral("datev"), QStringLiteral("wken"), file), QStringLiteral("1"));
    // Only the outer pair of quotes goes; the inner quote stays.
    EXPECT_EQ(read(QStringLiteral("Datev"), QStringLiteral("Quote"), file), QStringLiteral("a\"b"));
}

TEST(Profile, ValuesAndDefaultsAreCutToTheBufferSizeLessOne) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // 300 characters, more than a read with size 255 can return.
    const QString longValue = QString(300, QLatin1Char('x'));
    ASSERT_TRUE(
        writePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"), longValue, file));
    // A buffer of size n yields at most n-1 characters: 255 gives 254, 250 gives 249, and 1000
    // returns all 300.
    EXPECT_EQ(read(QStringLiteral("s"), QStringLiteral("k"), file, 255), longValue.left(254));
    EXPECT_EQ(read(QStringLiteral("s"), QStringLiteral("k"), file, 250), longValue.left(249));
    EXPECT_EQ(read(QStringLiteral("s"), QStringLiteral("k"), file, 1000), longValue);
    // The default is cut the same way: size 4 keeps 3 characters of abcdef.
    EXPECT_EQ(read(QStringLiteral("s"), QStringLiteral("x"), file, 4, QStringLiteral("abcdef")),
              QStringLiteral("abc"));
}

TEST(Profile, FirstWriteCreatesFileAndSectionWithCrLf) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // Three writes: a new file with one section, a second section appended, then a key added to
    // the first section found under other case.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("tmp_Path"), QStringLiteral("tmp"),
                                          QStringLiteral("/var/tmp"), file));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("Datev"), QStringLiteral("datev"),
                                          QStringLiteral("Nein"), file));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("TMP_PATH"), QStringLiteral("Zweit"),
                                          QStringLiteral("2"), file));
    // Every line ends in CRLF, the first spelling of tmp_Path stays, and Zweit lands in its own
    // section, not after [Datev].
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")),
              QByteArray("[tmp_Path]\r\ntmp=/var/tmp\r\nZweit=2\r\n[Datev]\r\ndatev=Nein\r\n"));
}

TEST(Profile, Windows1252RoundTripOfGermanText) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    const QString text = QStringLiteral("Übernehmen äöüß €");
    // The value is stored as one byte per character and read back with section and key in other
    // case.
    ASSERT_TRUE(
        writePrivateProfileString(QStringLiteral("LABEL"), QStringLiteral("Firma"), text, file));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")),
              QByteArray("[LABEL]\r\nFirma=\xDC"
                         "bernehmen \xE4\xF6\xFC\xDF \x80\r\n"));
    EXPECT_EQ(read(QStringLiteral("label"), QStringLiteral("firma"), file), text);
}

TEST(Profile, WriteGoesToTheExistingFileWhateverTheCaseOfItsName) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Datev/Damo32.ini"), "[Einstellungen]\r\nBerater=1\r\n");
    // Written through a lowercase path; the key goes into the existing file and no second file may
    // appear.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("Einstellungen"),
                                          QStringLiteral("Mandant"), QStringLiteral("2"),
                                          box.path(QStringLiteral("datev/damo32.ini"))));
    EXPECT_EQ(QDir(box.path(QStringLiteral("Datev"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Damo32.ini")});
    EXPECT_EQ(box.readFile(QStringLiteral("Datev/Damo32.ini")),
              QByteArray("[Einstellungen]\r\nBerater=1\r\nMandant=2\r\n"));
}

TEST(Profile, ALineBreakInAValueCannotAddLines) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // Each CR and each LF in the value becomes one blank, so CRLF turns into two blanks and the
    // text stays on one line.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"),
                                          QStringLiteral("a\r\n[evil]\nx=1"), file));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), QByteArray("[s]\r\nk=a  [evil] x=1\r\n"));
}

TEST(Profile, ANameWithALineBreakFindsTheBlankWrittenForIt) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // Line breaks in section and key names become blanks the same way, and the second write finds
    // and replaces the entry of the first.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("a\nb"), QStringLiteral("c\r\nd"),
                                          QStringLiteral("1"), file));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("a\nb"), QStringLiteral("c\r\nd"),
                                          QStringLiteral("2"), file));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), QByteArray("[a b]\r\nc  d=2\r\n"));
    EXPECT_EQ(read(QStringLiteral("a\nb"), QStringLiteral("c\r\nd"), file), QStringLiteral("2"));
    // Reading with blanks in place of the breaks, in other case, finds the same entry, since names
    // are converted before matching.
    EXPECT_EQ(read(QStringLiteral("A B"), QStringLiteral("C  D"), file), QStringLiteral("2"));
}

TEST(Profile, NamesTheFileCannotHoldAreRefusedAndTheFileStays) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    box.writeFile(QStringLiteral("Pendra.ini"), "[a]\r\nk=alt\r\n");
    // "[a]b]" would read as section "a", "k=x" as key "k", "[k" as a section header.
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("a]b"), QStringLiteral("k"),
                                           QStringLiteral("neu"), file));
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("a"), QStringLiteral("k=x"),
                                           QStringLiteral("neu"), file));
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("a"), QStringLiteral(" [k"),
                                           QStringLiteral("neu"), file));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), QByteArray("[a]\r\nk=alt\r\n"));
    // A leading bracket in a section name, a closing bracket in a key and = or brackets in a value
    // still read back as written, so they are accepted.
    EXPECT_TRUE(writePrivateProfileString(QStringLiteral("[a"), QStringLiteral("k]"),
                                          QStringLiteral("=[]"), file));
    EXPECT_EQ(read(QStringLiteral("[a"), QStringLiteral("k]"), file), QStringLiteral("=[]"));
}

TEST(Profile, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
    const Sandbox box;
    // The folder fehlt does not exist; the write fails without creating it.
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"),
                                           QStringLiteral("v"),
                                           box.path(QStringLiteral("fehlt/Pendra.ini"))));
    EXPECT_FALSE(QFile::exists(box.path(QStringLiteral("fehlt"))));
}

TEST(Profile, AFileNamedWithoutAFolderIsTheWindowsFoldersFile) {
    const Sandbox box;
    // A bare file name goes to the sandbox's Windows folder; the current directory gets nothing.
    QDir().mkpath(box.windowsFolder());
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"),
                                          QStringLiteral("v"), QStringLiteral("nur-name.ini")));
    EXPECT_EQ(readBytes(box.windowsFolder() + QStringLiteral("/nur-name.ini")), "[s]\r\nk=v\r\n");
    EXPECT_FALSE(QFile::exists(QStringLiteral("nur-name.ini")));
    // Reading under a name in other case finds the same file.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), 255,
                                      QStringLiteral("NUR-NAME.INI")),
              QStringLiteral("v"));
}

TEST(Profile, TwoProcessesWritingOneFileAtOnceLoseNoWrite) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("Pendra.ini"));
    // Two helper processes each write 500 keys with their own prefix into one section at the same
    // time.
    constexpr int kWrites = 500;
    QProcess first;
    QProcess second;
    // PENDRA_PROFILE_WRITER is the helper program; it takes the file, a key prefix and a count of
    // writes.
    first.start(QStringLiteral(PENDRA_PROFILE_WRITER),
                {file, QStringLiteral("a"), QString::number(kWrites)});
    second.start(QStringLiteral(PENDRA_PROFILE_WRITER),
                 {file, QStringLiteral("b"), QString::number(kWrites)});
    // Waits up to 100 seconds for each helper.
    ASSERT_TRUE(first.waitForFinished(100000));
    ASSERT_TRUE(second.waitForFinished(100000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);

    // Every key from both processes must hold its own index, so no write was lost to the other.
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(read(QStringLiteral("Werte"), QStringLiteral("a%1").arg(i), file),
                  QString::number(i));
        ASSERT_EQ(read(QStringLiteral("Werte"), QStringLiteral("b%1").arg(i), file),
                  QString::number(i));
    }
    // One line per key from each writer plus the section header: 2 × 500 + 1 = 1001 line ends.
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")).count('\n'), 2 * kWrites + 1);
}

// Our own profile routines promise more than Windows' do: the file stays byte for byte.
TEST_F(ProfilePosix, WriteKeepsCommentsBlankLinesAndOtherSectionsByteForByte) {
    // Same check as the POSIX test: mixed CRLF and LF lines, comments, blank lines and an
    // unterminated last line, compared byte for byte after three writes.
    const Sandbox box;
    const QByteArray before =
        "; Einstellungen der Anwendung\r\n"
        "\r\n"
        "[LABEL]\r\n"
        "Firma=M\xFCller & S\xF6hne\r\n"
        "\r\n"
        "[Datev]\n"
        "; Schalter\n"
        "Datev = Nein\n"
        "Wken=1\n"
        "\n"
        "[Online]\r\n"
        "Online=Nein";
    box.writeFile(QStringLiteral("Pendra.ini"), before);
    const QString file = box.path(QStringLiteral("Pendra.ini"));

    // Matched in any case, so the value of Datev = Nein is replaced in place; the blank before =
    // stays, the one after goes with the old value.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("datev"), QStringLiteral("DATEV"),
                                          QStringLiteral("Ja"), file));
    // Appended after the section's last key line and before its blank line, with CRLF although the
    // section uses LF.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("Datev"), QStringLiteral("datev_Path"),
                                          QStringLiteral("/opt/Datev"), file));
    // A new section goes at the end, after a CRLF is added to the unterminated last line.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("EDI"), QStringLiteral("RePath"),
                                          QStringLiteral("/opt/EDI"), file));

    const QByteArray after =
        "; Einstellungen der Anwendung\r\n"
        "\r\n"
        "[LABEL]\r\n"
        "Firma=M\xFCller & S\xF6hne\r\n"
        "\r\n"
        "[Datev]\n"
        "; Schalter\n"
        "Datev =Ja\n"
        "Wken=1\n"
        "datev_Path=/opt/Datev\r\n"
        "\n"
        "[Online]\r\n"
        "Online=Nein\r\n"
        "[EDI]\r\n"
        "RePath=/opt/EDI\r\n";
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), after);

    // A link in the file's place is neither read nor written through.
    box.writeFile(QStringLiteral("fremd.txt"), "fremd");
    QFile::remove(file);
    // With a symbolic link in the file's place the write fails and the link's target keeps its
    // content.
    QFile::link(box.path(QStringLiteral("fremd.txt")), file);
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("Datev"), QStringLiteral("Wken"),
                                           QStringLiteral("2"), file));
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.txt")), "fremd");
}

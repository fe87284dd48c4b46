// Our own profile routines promise more than Windows' do: the file stays byte for byte.
#include "platform/profile.h"
#include "support/sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

// Writes into a file that mixes CRLF and LF lines and holds comments, blank lines and a last line
// without a line end, then compares every byte.
TEST(ProfilePosix, WriteKeepsCommentsBlankLinesAndOtherSectionsByteForByte) {
    const Sandbox box;
    // The non-ASCII bytes sit in a section no write touches, so they must come back unchanged.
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

    // Section and key match in any case, so this replaces the value of Datev = Nein in place; the
    // key's spelling and the blank before = stay, while the blank after = goes with the old value.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("datev"), QStringLiteral("DATEV"),
                                          QStringLiteral("Ja"), file));
    // A new key in an existing section goes after its last key line, before the blank line, and
    // ends in CRLF although the section uses LF.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("Datev"), QStringLiteral("datev_Path"),
                                          QStringLiteral("/opt/Datev"), file));
    // A missing section is appended at the end; the unterminated last line first gets a CRLF so
    // the new header starts on its own line.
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
    // The file is replaced by a symbolic link to another file; the write must fail and the target
    // must keep its content.
    QFile::remove(file);
    QFile::link(box.path(QStringLiteral("fremd.txt")), file);
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("Datev"), QStringLiteral("Wken"),
                                           QStringLiteral("2"), file));
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.txt")), "fremd");
}

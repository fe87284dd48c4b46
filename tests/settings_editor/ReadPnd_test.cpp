/*
 * Tests ReadPnd's three operations on a Pendra.ini inside a sandbox folder. InitSettings writes
 * defaults derived from the working folder and the Word path found in the registry. ReadSettings
 * fills PendraIniFields from the file, and acceptSettings writes the fields back. Every operation
 * reports through a RecordingMessageSink, whose texts the tests compare exactly.
 */
#include "settings_editor/ReadPnd.h"
#include "platform/registry_store.h"
#include "settings_editor/editor_test.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::settings_editor;
using pendra::settings_editor::ReadPnd::PendraIniFields;
using pendra::test::editorIn;
using pendra::test::Sandbox;

namespace {

// InitSettings takes the [Office] word value from the Path value under this key, as the first
// test's expected word= line shows.
const QString kWordKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe");

// ASSERT_ macros need a void function; a failure here returns only from this helper, not from the
// calling test.
void registerWord(const QString& folder) {
    auto store = platform::RegistryStore::system();
    ASSERT_TRUE(store.createKey(kWordKey).ok());
    ASSERT_TRUE(
        store.setValue(kWordKey, QStringLiteral("Path"), platform::RegValue::fromText(folder))
            .ok());
}

// What the setup leaves behind: the DATEV and online-banking switches off.
const QByteArray kSetupFile =
    "[Pendra_Path]\r\nPendra=/opt/Pendra/\r\nAnwendung=Pendra.mde\r\nDb=/opt/Pendra/Tabellen/\r\n"
    "DbName=Pendra_db.mdb\r\nErstaufruf=Ja\r\n[Datev]\r\nDatev_Path=/opt/Pendra/Datev/\r\n"
    "Datev=Nein\r\nWken=1\r\n[tmp_Path]\r\ntmp=/opt/Pendra/tmp\r\n[office]\r\nword=\r\n"
    "[Vorlagen]\r\nPath=/opt/Pendra/Vorlagen\r\nfax=/opt/Pendra/Vorlagen/fax.doc\r\n"
    "brief=/opt/Pendra/Vorlagen/brief.doc\r\nVorlagen=/opt/Pendra/Vorlagen\r\n"
    "[Online]\r\nOnline=Nein\r\nProg=\r\n[EDI]\r\nRePath=\r\n";

}  // namespace

// Starting from an empty file, the expected bytes fix both the key order and the exact spellings
// (db, datev_Path, [Office]). The label is kept while WKen and HomePrg are cleared, and Wken is
// written as 0 although the field held 1.
TEST(EditorReadPnd, InitSettingsWritesEveryDefaultInOrderAndKeepsTheCompanyLabel) {
    const Sandbox box;
    registerWord(QStringLiteral("/opt/Office/Word"));
    box.writeFile(QStringLiteral("Pendra.ini"), "");
    ui::RecordingMessageSink messages;
    PendraIniFields fields;
    fields.Label = QStringLiteral("Muster GmbH");
    fields.WKen = QStringLiteral("1");
    fields.HomePrg = QStringLiteral("/opt/bank");

    ReadPnd::InitSettings(editorIn(messages, box.path()), fields);

    // Builds expected sandbox paths as UTF-8 bytes; with no name it yields the sandbox folder
    // itself.
    const auto in = [&](const char* name = "") {
        return box.path(QString::fromLatin1(name)).toUtf8();
    };
    EXPECT_EQ(
        box.readFile(QStringLiteral("Pendra.ini")),
        "[Pendra_Path]\r\nPendra=" + in() + "\r\nAnwendung=Pendra_mdb\r\ndb=" + in("Tabellen") +
            "\r\nDbName=Pendra_db\r\n[Datev]\r\nDatev=Nein\r\ndatev_Path=" + in("Datev") +
            "\r\nWken=0\r\n[Online]\r\nOnline=Nein\r\nProg=\r\n[tmp_Path]\r\ntmp=" + in("tmp") +
            "\r\n[Office]\r\nword=/opt/Office/Word\r\n[Vorlagen]\r\nPath=" + in("Vorlagen") +
            "\r\nfax=" + in("Vorlagen") + "\r\nbrief=" + in("Vorlagen") +
            "\r\n[EDI]\r\nRePath=" + in("EDI") + "\r\n");
    EXPECT_EQ(fields.Label, QStringLiteral("Muster GmbH"));
    // The field gets Pendra_mde while the file got Pendra_mdb, so the two differ on purpose.
    EXPECT_EQ(fields.AnwPfad, box.path());
    EXPECT_EQ(fields.AnwName, QStringLiteral("Pendra_mde"));
    EXPECT_EQ(fields.DatevPath, box.path(QStringLiteral("Datev")));
    EXPECT_EQ(fields.WKen, QString());
    EXPECT_EQ(fields.HomePrg, QString());
    EXPECT_EQ(fields.OfficePath, QStringLiteral("/opt/Office/Word"));
    EXPECT_EQ(fields.FaxPath, box.path(QStringLiteral("Vorlagen")));
    EXPECT_TRUE(messages.messages().empty());
}

// Over an existing file the defaults replace values where their keys already stand, keeping
// foreign keys such as Erstaufruf and the existing key case ([office], Datev_Path). With no Word
// path registered, word stays empty.
TEST(EditorReadPnd, InitSettingsOverTheSetupsFileReplacesInPlaceAndWithoutWordLeavesItEmpty) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"), kSetupFile);
    ui::RecordingMessageSink messages;
    PendraIniFields fields;
    ReadPnd::InitSettings(editorIn(messages, box.path()), fields);

    const QByteArray file = box.readFile(QStringLiteral("Pendra.ini"));
    EXPECT_TRUE(file.startsWith("[Pendra_Path]\r\nPendra=" + box.path().toUtf8() + "\r\n"));
    EXPECT_TRUE(file.contains(
        "\r\nErstaufruf=Ja\r\n[Datev]\r\nDatev_Path=" + box.path(QStringLiteral("Datev")).toUtf8() +
        "\r\nDatev=Nein\r\nWken=0\r\n"));
    EXPECT_TRUE(file.contains("[office]\r\nword=\r\n[Vorlagen]"));
    // Vorlagen is not among the keys InitSettings writes, so its old value survives.
    EXPECT_TRUE(file.contains("\r\nVorlagen=/opt/Pendra/Vorlagen\r\n"));
    EXPECT_EQ(fields.OfficePath, QString());
}

// With an empty working folder, each operation shows its own fixed text, typos included, so the
// texts must match exactly. The current directory is the sandbox, to show that no fallback file is
// created there.
TEST(EditorReadPnd, WithoutAWorkingFolderEachOperationShowsItsOwnMessageAndWritesNothing) {
    const Sandbox box;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(box.path());
    ui::RecordingMessageSink messages;
    PendraIniFields fields;
    fields.AnwPfad = QStringLiteral("bleibt");
    ReadPnd::InitSettings(editorIn(messages, QString()), fields);
    ReadPnd::ReadSettings(editorIn(messages, QString()), fields);
    // acceptSettings still returns true here although it wrote nothing.
    EXPECT_TRUE(ReadPnd::acceptSettings(editorIn(messages, QString()), fields));
    QDir::setCurrent(oldCurrent);
    EXPECT_TRUE(QDir(box.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(fields.AnwPfad, QStringLiteral("bleibt"));
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Fehler beim Ermitteln des des Current-Direktorries"),
                           QStringLiteral("Fehler beim Ermitteln des win-Direktories"),
                           QStringLiteral("Fehler beim Ermitteln des Current-Directories")}));
}

// The switches are compared case-sensitively against Ja and ja only, so JA counts as off. Fields
// of a switched-off component keep their previous value rather than being cleared, while the
// remaining fields load in every case.
TEST(EditorReadPnd, ReadSettingsLoadsTheComponentFieldsOnlyWhenTheirSwitchReadsJaOrja) {
    const struct {
        const char* datev;
        const char* online;
        bool loaded;
    } cases[] = {{"Ja", "ja", true},
                 {"ja", "Ja", true},
                 {"JA", "JA", false},
                 {"Nein", "nein", false},
                 {"", "", false}};
    const QString old = QStringLiteral("alt");
    for (const auto& c : cases) {
        const Sandbox box;
        // Each case edits a copy of kSetupFile; Prog gets a value so that loading HomePrg becomes
        // visible.
        box.writeFile(QStringLiteral("Pendra.ini"),
                      QByteArray(kSetupFile)
                          .replace("Datev=Nein", QByteArray("Datev=") + c.datev)
                          .replace("Online=Nein", QByteArray("Online=") + c.online)
                          .replace("Prog=", "Prog=/opt/bank"));
        ui::RecordingMessageSink messages;
        PendraIniFields fields;
        fields.DatevPath = fields.WKen = fields.HomePrg = old;
        ReadPnd::ReadSettings(editorIn(messages, box.path()), fields);

        // Labels failures with the case's Datev value, since all five cases run inside one test.
        SCOPED_TRACE(c.datev);
        EXPECT_EQ(fields.DatevPath, c.loaded ? QStringLiteral("/opt/Pendra/Datev/") : old);
        EXPECT_EQ(fields.WKen, c.loaded ? QStringLiteral("1") : old);
        EXPECT_EQ(fields.HomePrg, c.loaded ? QStringLiteral("/opt/bank") : old);
        EXPECT_EQ(fields.dbPath, QStringLiteral("/opt/Pendra/Tabellen/"));
        EXPECT_EQ(fields.BriefPath, QStringLiteral("/opt/Pendra/Vorlagen/brief.doc"));
        // kSetupFile has no [LABEL] section, so the label comes back empty.
        EXPECT_EQ(fields.Label, QString());
        EXPECT_TRUE(messages.messages().empty());
    }
}

// Fields are written as given, without trimming (the trailing space of /edi survives), and the
// label as Latin-1 bytes (ü becomes 0xFC). Both switches are written as Ja regardless of input,
// the file starts with [LABEL], and the keys datev and online are lower-case.
TEST(EditorReadPnd, AcceptSettingsWritesEveryFieldInOrderAndBothSwitchesAsJa) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"), "");
    ui::RecordingMessageSink messages;
    PendraIniFields fields;
    fields.Label = QStringLiteral("Müller & Söhne");
    fields.AnwPfad = QStringLiteral("/opt/Pendra");
    fields.WKen = QStringLiteral("1;2");
    fields.EDIPath = QStringLiteral("/edi ");

    EXPECT_TRUE(ReadPnd::acceptSettings(editorIn(messages, box.path()), fields));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")),
              "[LABEL]\r\nFirma=M\xFCller & S\xF6hne\r\n[Pendra_Path]\r\nPendra=/opt/Pendra\r\n"
              "Anwendung=\r\nDb=\r\nDbName=\r\n[Datev]\r\ndatev_Path=\r\ndatev=Ja\r\nWken=1;2\r\n"
              "[tmp_Path]\r\ntmp=\r\n[office]\r\nword=\r\n[Vorlagen]\r\nPath=\r\nfax=\r\nbrief=\r\n"
              "[Online]\r\nProg=\r\nonline=Ja\r\n[EDI]\r\nRePath=/edi \r\n");
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Daten wurden in die Datei Pendra.ini übernommen")});
}

// A folder that does not exist makes the write fail. acceptSettings then returns false and shows a
// single message starting with In die Datei instead of the success text.
TEST(EditorReadPnd, AcceptSettingsReportsAFailedWriteInsteadOfSuccessAndStaysOpen) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    EXPECT_FALSE(ReadPnd::acceptSettings(editorIn(messages, box.path(QStringLiteral("geloescht"))),
                                         PendraIniFields{}));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("In die Datei")));
}

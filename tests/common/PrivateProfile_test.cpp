/*
 * Tests PrivateProfile against a sandbox with its own Windows folder. The exact bare name
 * Pendra.ini is rewritten in the caller's variable to the Windows folder's file. An empty value, a
 * missing key or a missing file each give an empty result and one fixed message. Sections and keys
 * match in any letter case, and values are cut to 254 characters. Without a system root on Linux,
 * only that lack is reported.
 */
#include "common/PrivateProfile.h"
#include "platform/paths.h"
#include "support/platform_only.h"
#include "support/sandbox.h"
#include "ui/recording_message_sink.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::common;
using pendra::test::readBytes;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;
using pendra::test::writeBytes;

using ReadIniValuePosix = pendra::test::PosixOnly;

namespace {

// The single message for every failed read; "{windir}" stands literally, with no folder filled in.
const QString kNotFound =
    QStringLiteral("Path und Name der Applikation in der {windir}\\Pendra.ini nicht gefunden");

}  // namespace

TEST(ReadIniValue, TheBareNameIsRewrittenToTheWindowsFolderInTheCallersVariable) {
    const Sandbox box;
    // Written with CRLF line endings, as a Windows ini file would be.
    writeBytes(box.windowsFolder() + QStringLiteral("/Pendra.ini"),
               "[tmp_Path]\r\ntmp=/var/tmp\r\n");
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("Pendra.ini");

    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("tmp_Path"),
                                                   QStringLiteral("tmp"), file),
              QStringLiteral("/var/tmp"));
    // The caller's variable now holds the full path, so later reads with it reach the same file.
    EXPECT_EQ(file, platform::joinPath(box.windowsFolder(), QStringLiteral("Pendra.ini")));
    EXPECT_TRUE(messages.messages().empty());
}

TEST(ReadIniValue, TheNameInOtherCaseIsNotRewrittenButTheProfileReadFindsItInTheWindowsFolder) {
    const Sandbox box;
    writeBytes(box.windowsFolder() + QStringLiteral("/Pendra.ini"),
               "[tmp_Path]\r\ntmp=/var/tmp\r\n");
    // A second file with another value in the working folder, which must not be the one read.
    box.writeFile(QStringLiteral("pendra.ini"), "[tmp_Path]\r\ntmp=/working/folder\r\n");
    const QString old = QDir::currentPath();
    // The working folder becomes the sandbox, so a lookup relative to it would find that second
    // file.
    QDir::setCurrent(box.path());
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("pendra.ini");

    // A profile named without a folder lives in the Windows folder, whatever the working one.
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("tmp_Path"),
                                                   QStringLiteral("tmp"), file),
              QStringLiteral("/var/tmp"));
    // Puts the working folder back for the tests that follow.
    QDir::setCurrent(old);
    // Only the exact spelling "Pendra.ini" is rewritten; other letter case is left as given.
    EXPECT_EQ(file, QStringLiteral("pendra.ini"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(ReadIniValue, AnEmptyValueAMissingKeyAndAMissingFileShowTheOneFixedMessage) {
    const Sandbox box;
    // The key is present but empty, which counts as not found.
    writeBytes(box.windowsFolder() + QStringLiteral("/Pendra.ini"), "[tmp_Path]\r\ntmp=\r\n");
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("Pendra.ini");
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("tmp_Path"),
                                                   QStringLiteral("tmp"), file),
              QString());
    // Reset because the first call may have rewritten it; the DATEV section is absent from this
    // file.
    file = QStringLiteral("Pendra.ini");
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("DATEV"),
                                                   QStringLiteral("datev"), file),
              QString());
    // A full path to a file that does not exist; the variable must stay as given.
    QString damo = box.path(QStringLiteral("Datev/Damo32.ini"));
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("Einstellungen"),
                                                   QStringLiteral("Ausgabepfad"), damo),
              QString());
    EXPECT_EQ(damo, box.path(QStringLiteral("Datev/Damo32.ini")));
    // Three failures of different kinds give three identical messages, with nothing telling them
    // apart.
    EXPECT_EQ(messages.texts(), (QStringList{kNotFound, kNotFound, kNotFound}));
}

TEST(ReadIniValue, SectionsMatchInAnyCaseAndLongValuesAreCutTo254) {
    const Sandbox box;
    // 300 characters, longer than the reader returns.
    const QByteArray longValue(300, 'x');
    writeBytes(box.windowsFolder() + QStringLiteral("/Pendra.ini"),
               "[Datev]\r\ndatev=/opt/Datev\r\n[Pendra_Path]\r\nPendra=" + longValue + "\r\n");
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("Pendra.ini");
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("DATEV"),
                                                   QStringLiteral("datev"), file),
              QStringLiteral("/opt/Datev"));
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("Pendra_Path"),
                                                   QStringLiteral("Pendra"), file),
              QString(254, QLatin1Char('x')));
    EXPECT_TRUE(messages.messages().empty());
}

TEST(WriteIniValue, WritesWhatTheReaderFinds) {
    const Sandbox box;
    QString damo = box.path(QStringLiteral("Damo32.ini"));
    // Writes to a full path whose file does not exist yet; the read below asks for the section and
    // key in other letter case.
    common::PrivateProfile::WriteIniValue(QStringLiteral("DATEV-Vorlauf"), QStringLiteral("Jahr"),
                                          QStringLiteral("2026"), damo);
    ui::RecordingMessageSink messages;
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("datev-vorlauf"),
                                                   QStringLiteral("JAHR"), damo),
              QStringLiteral("2026"));
}

// Linux has no Windows folder of its own: without a system root the reader finds none.
TEST_F(ReadIniValuePosix, WithoutAWindowsFolderOnlyThatIsReported) {
    const Sandbox box;
    // Clears the system root for this test's lifetime.
    const ScopedEnv noRoot("PENDRA_SYSTEM_ROOT", QString());
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("Pendra.ini");
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("tmp_Path"),
                                                   QStringLiteral("tmp"), file),
              QString());
    // With no Windows folder found, the name is left unchanged.
    EXPECT_EQ(file, QStringLiteral("Pendra.ini"));
    // A different message from kNotFound, shown alone.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Windir_Path nicht gefunden")});
}

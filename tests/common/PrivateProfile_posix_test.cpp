// Linux has no Windows folder of its own: without a system root the reader finds none.
#include "common/PrivateProfile.h"
#include "support/sandbox.h"
#include "ui/recording_message_sink.h"

#include <gtest/gtest.h>

using namespace pendra;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

TEST(ReadIniValuePosix, WithoutAWindowsFolderOnlyThatIsReported) {
    const Sandbox box;
    const ScopedEnv noRoot("PENDRA_SYSTEM_ROOT", QString());
    ui::RecordingMessageSink messages;
    QString file = QStringLiteral("Pendra.ini");
    EXPECT_EQ(common::PrivateProfile::ReadIniValue(messages, QStringLiteral("tmp_Path"),
                                                   QStringLiteral("tmp"), file),
              QString());
    EXPECT_EQ(file, QStringLiteral("Pendra.ini"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Windir_Path nicht gefunden")});
}

#include "platform/paths.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

TEST(Paths, AFolderIsNoFileAndUmlautsMatchInEitherCase) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Übersicht.txt"), "x");
    QDir().mkpath(box.path(QStringLiteral("Ordner")));
    EXPECT_TRUE(fileExists(box.path(QStringLiteral("übersicht.TXT"))));
    EXPECT_FALSE(fileExists(box.path(QStringLiteral("ordner"))));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(Paths, JoinPutsExactlyOneSeparator) {
    EXPECT_EQ(joinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(joinPath(QStringLiteral("/a"), QStringLiteral("b")),
              QStringLiteral("/a") + folderSeparator() + QStringLiteral("b"));
}

#include "setup/directory_tree.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::Sandbox;

namespace {

// Restores the working folder, should a routine move it.
class WorkingFolder {
public:
    ~WorkingFolder() { QDir::setCurrent(old_); }

private:
    QString old_ = QDir::currentPath();
};

}  // namespace

// The programs the setup starts inherit its working folder: it stays where it was.
TEST(CreateDirectoryPath, CreatesLevelByLevelAndLeavesTheWorkingFolder) {
    const Sandbox box;
    const WorkingFolder restore;
    const QString before = QDir::currentPath();
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Programme/Pendra/Tabellen/"))), 0);
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("Programme/Pendra/Tabellen"))).isDir());
    EXPECT_EQ(QDir::currentPath(), before);

    box.writeFile(QStringLiteral("Datei"), "x");
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Datei/unter"))), ENOTDIR);
}

TEST(CopyDirectoryTree, ATargetInsideTheSourceIsNotCopiedIntoItselfAndFailuresGiveTheCode) {
    const Sandbox box;
    const WorkingFolder restore;
    box.writeFile(QStringLiteral("medium/a.txt"), "a");
    EXPECT_EQ(CopyDirectoryTree(box.path(QStringLiteral("medium")),
                                box.path(QStringLiteral("medium/kopie"))),
              0);
    EXPECT_EQ(box.readFile(QStringLiteral("medium/kopie/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("medium/kopie/kopie"))));

    EXPECT_EQ(CopyDirectoryTree(box.path(QStringLiteral("fehlt")), box.path(QStringLiteral("z"))),
              ENOENT);
}

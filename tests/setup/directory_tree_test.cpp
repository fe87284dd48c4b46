/*
 * Tests that run on every platform check that CreateDirectoryPath keeps the working folder and
 * returns errno codes, and that CopyDirectoryTree does not copy a target lying inside its source.
 * The remaining tests run as fixtures of pendra::test::PosixOnly and cover letter case, links,
 * permissions and guarded folders. They check permissions through Qt's permission bits rather than
 * raw modes. WorkingFolder restores the working folder recorded at its construction, in case a
 * routine under test moves it.
 */
#include "setup/installation/directory_tree.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

namespace {

// Restores the working folder, should a routine move it.
class WorkingFolder {
public:
    // Declared after the Sandbox, this is destroyed first, so the working folder comes back before
    // the box is removed.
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
    // Every missing level is created in turn, and the working folder is the one recorded just
    // before the call.
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Programme/Pendra/Tabellen/"))), 0);
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("Programme/Pendra/Tabellen"))).isDir());
    EXPECT_EQ(QDir::currentPath(), before);

    box.writeFile(QStringLiteral("Datei"), "x");
    // A file standing where a level should be makes the call return ENOTDIR.
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Datei/unter"))), ENOTDIR);
}

// Copying a folder into its own subfolder copies the content once and does not descend into the
// new copy.
TEST(CopyDirectoryTree, ATargetInsideTheSourceIsNotCopiedIntoItselfAndFailuresGiveTheCode) {
    const Sandbox box;
    const WorkingFolder restore;
    box.writeFile(QStringLiteral("medium/a.txt"), "a");
    EXPECT_EQ(CopyDirectoryTree(box.path(QStringLiteral("medium")),
                                box.path(QStringLiteral("medium/kopie"))),
              0);
    EXPECT_EQ(box.readFile(QStringLiteral("medium/kopie/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("medium/kopie/kopie"))));

    // A missing source returns ENOENT.
    EXPECT_EQ(CopyDirectoryTree(box.path(QStringLiteral("fehlt")), box.path(QStringLiteral("z"))),
              ENOENT);
}

using CreateDirectoryPathPosix = pendra::test::PosixOnly;
using CopyDirectoryTreePosix = pendra::test::PosixOnly;
using RemoveDirectoryTreePosix = pendra::test::PosixOnly;

namespace {

// Read access for owner, group and others, the mode 0444.
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Execute access for owner, group and others, 0111. Together with kReadOnly it gives 0555.
constexpr QFile::Permissions kExecutable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// The permission bits of owner, group and others, as a mode keeps them.
QFile::Permissions bitsOf(const QString& path) {
    // Qt's User bits describe the current user's access, so masking them off makes the comparison
    // independent of who runs the test.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// As an ASSERT inside a void helper, a failure ends only this helper.
void link(const QString& target, const QString& at) {
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

}  // namespace

// Windows' own file system finds the levels without regard to case; here the resolver does.
TEST_F(CreateDirectoryPathPosix, FindsExistingLevelsLetterCaseAside) {
    const Sandbox box;
    const WorkingFolder restore;
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Programme/Pendra/"))), 0);
    QDir::setCurrent(box.path());
    // The existing levels are found despite the other letter case, and Neu lands in the original
    // spelling.
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("PROGRAMME/pendra/Neu"))), 0);
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("Programme/Pendra/Neu"))).isDir());
    EXPECT_EQ(QDir::currentPath(), box.path());
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("PROGRAMME"))));
}

TEST_F(CopyDirectoryTreePosix, CopiesTheWholeTreeWritableWithExtensionsAndLinks) {
    const Sandbox box;
    const WorkingFolder restore;
    box.writeFile(QStringLiteral("medium/Pendra.mde"), "anwendung");
    box.writeFile(QStringLiteral("medium/Vorlagen.alt/brief.doc"), "brief");
    box.writeFile(QStringLiteral("medium/St6unst.exe"), "#!/bin/sh\n");
    // The permissions are set through Qt, so the sources start as 0444 and 0555.
    ASSERT_TRUE(QFile::setPermissions(box.path(QStringLiteral("medium/Pendra.mde")), kReadOnly));
    ASSERT_TRUE(QFile::setPermissions(box.path(QStringLiteral("medium/St6unst.exe")),
                                      kReadOnly | kExecutable));
    link(QStringLiteral("Pendra.mde"), box.path(QStringLiteral("medium/Verweis.mde")));
    link(box.path(QStringLiteral("medium")), box.path(QStringLiteral("medium/Schleife")));

    // What lies in the target already is replaced, a planted link included.
    box.writeFile(QStringLiteral("fremd.txt"), "fremd");
    box.writeFile(QStringLiteral("ziel/pendra.mde"), "alt");
    link(box.path(QStringLiteral("fremd.txt")), box.path(QStringLiteral("ziel/Vorlagen.alt")));

    // The source is spelled in capitals and found all the same.
    ASSERT_EQ(
        CopyDirectoryTree(box.path(QStringLiteral("MEDIUM/")), box.path(QStringLiteral("ziel/"))),
        0);
    EXPECT_EQ(box.readFile(QStringLiteral("ziel/pendra.mde")), "anwendung");
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("ziel/Pendra.mde"))));
    EXPECT_EQ(box.readFile(QStringLiteral("ziel/Vorlagen.alt/brief.doc")), "brief");
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.txt")), "fremd");

    // Copies gain owner write, so 0444 becomes 0644 and 0555 becomes 0755.
    EXPECT_EQ(bitsOf(box.path(QStringLiteral("ziel/pendra.mde"))), kReadOnly | QFile::WriteOwner);
    EXPECT_EQ(bitsOf(box.path(QStringLiteral("ziel/St6unst.exe"))),
              kReadOnly | QFile::WriteOwner | kExecutable);
    EXPECT_EQ(QFile::symLinkTarget(box.path(QStringLiteral("ziel/Verweis.mde"))),
              box.path(QStringLiteral("ziel/Pendra.mde")));
    // The loop stays a link rather than being followed.
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("ziel/Schleife"))).isSymLink());
    EXPECT_EQ(QDir(box.path(QStringLiteral("ziel")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              5);
}

TEST_F(RemoveDirectoryTreePosix, RemovesLinksButNeverWhatTheyPointTo) {
    const Sandbox box;
    box.writeFile(QStringLiteral("aussen/wichtig.txt"), "bleibt");
    box.writeFile(QStringLiteral("Pendra/Tabellen/Pendra_db.mdb"), "db");
    box.writeFile(QStringLiteral("Pendra/Pendra.ini"), "ini");
    link(box.path(QStringLiteral("aussen")), box.path(QStringLiteral("Pendra/Tabellen/Ordner")));
    link(box.path(QStringLiteral("aussen/wichtig.txt")), box.path(QStringLiteral("Pendra/Datei")));
    link(box.path(QStringLiteral("aussen")), box.path(QStringLiteral("Verweis")));

    // The lowercase spelling finds the folder. Inner links go, and what they point to stays.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("pendra/"))), 1);
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("Pendra"))));
    EXPECT_EQ(box.readFile(QStringLiteral("aussen/wichtig.txt")), "bleibt");

    // Only the link itself is removed, and a repeat call then finds nothing and returns 0.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("Verweis"))), 1);
    EXPECT_FALSE(QFileInfo(box.path(QStringLiteral("Verweis"))).isSymLink());
    EXPECT_EQ(box.readFile(QStringLiteral("aussen/wichtig.txt")), "bleibt");
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("Verweis"))), 0);
}

TEST_F(RemoveDirectoryTreePosix, RefusesTheRootAndHomeFolders) {
    const Sandbox box;
    box.writeFile(QStringLiteral("home/anna/Dokumente/brief.txt"), "brief");
    const ScopedEnv home("HOME", box.path(QStringLiteral("home/anna")));
    // HOME, a folder above it and "/" are each refused with 0.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home/anna/"))), 0);
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home"))), 0);
    EXPECT_EQ(box.readFile(QStringLiteral("home/anna/Dokumente/brief.txt")), "brief");
    EXPECT_EQ(RemoveDirectoryTree(QStringLiteral("/")), 0);

    // A folder below HOME may go, and HOME remains.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home/anna/Dokumente"))), 1);
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("home/anna"))));
}

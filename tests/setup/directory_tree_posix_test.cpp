/*
 * Checks how the directory-tree routines treat letter case, links, modes and guarded folders on a
 * POSIX file system, inside a Sandbox. WorkingFolder records the working folder when it is built
 * and restores it on destruction, so a test that moves it leaves no trace. modeOf reads a path's
 * own mode with lstat, so links are seen as links, and link makes a symbolic link.
 * CreateDirectoryPath and CopyDirectoryTree return 0 on success, and RemoveDirectoryTree returns 1
 * when it removed something and 0 when it refused or found nothing.
 */
#include "setup/directory_tree.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

namespace {

// Restores the working folder, which the copy moves.
class WorkingFolder {
public:
    // Declaring this after the Sandbox means it is destroyed first, so the working folder is
    // restored before the box goes away.
    ~WorkingFolder() { QDir::setCurrent(old_); }

private:
    // The default member initializer captures the working folder at construction.
    QString old_ = QDir::currentPath();
};

// lstat does not follow links, so a link's own mode comes back and S_ISLNK works on it. On failure
// the zeroed mode is returned after the test failure is recorded.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode;
}

// An ASSERT inside a void helper only leaves the helper, and the calling test goes on.
void link(const QString& target, const QString& at) {
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

}  // namespace

// Windows' own file system finds the levels without regard to case; here the resolver does.
TEST(CreateDirectoryPathPosix, FindsExistingLevelsLetterCaseAside) {
    const Sandbox box;
    const WorkingFolder restore;
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("Programme/Pendra/"))), 0);
    QDir::setCurrent(box.path());
    // Spelled in other letter case, the existing Programme/Pendra levels are found, and Neu is
    // created beneath them without a second, upper-case folder appearing.
    EXPECT_EQ(CreateDirectoryPath(box.path(QStringLiteral("PROGRAMME/pendra/Neu"))), 0);
    EXPECT_TRUE(QFileInfo(box.path(QStringLiteral("Programme/Pendra/Neu"))).isDir());
    EXPECT_EQ(QDir::currentPath(), box.path());
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("PROGRAMME"))));
}

// The source mixes read-only modes 0444 and 0555, a relative link and a link back to the source
// itself. The target already holds a differently spelled file and a link planted where a source
// folder goes.
TEST(CopyDirectoryTreePosix, CopiesTheWholeTreeWritableWithExtensionsAndLinks) {
    const Sandbox box;
    const WorkingFolder restore;
    box.writeFile(QStringLiteral("medium/Pendra.mde"), "anwendung");
    box.writeFile(QStringLiteral("medium/Vorlagen.alt/brief.doc"), "brief");
    box.writeFile(QStringLiteral("medium/St6unst.exe"), "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(box.path(QStringLiteral("medium/Pendra.mde"))), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(box.path(QStringLiteral("medium/St6unst.exe"))), 0555), 0);
    link(QStringLiteral("Pendra.mde"), box.path(QStringLiteral("medium/Verweis.mde")));
    link(box.path(QStringLiteral("medium")), box.path(QStringLiteral("medium/Schleife")));

    // What lies in the target already is replaced, a planted link included.
    box.writeFile(QStringLiteral("fremd.txt"), "fremd");
    box.writeFile(QStringLiteral("ziel/pendra.mde"), "alt");
    link(box.path(QStringLiteral("fremd.txt")), box.path(QStringLiteral("ziel/Vorlagen.alt")));

    // The source is spelled "MEDIUM/" and is still found.
    ASSERT_EQ(
        CopyDirectoryTree(box.path(QStringLiteral("MEDIUM/")), box.path(QStringLiteral("ziel/"))),
        0);
    // The existing file keeps its spelling and gets the new content, and no second spelling is
    // created.
    EXPECT_EQ(box.readFile(QStringLiteral("ziel/pendra.mde")), "anwendung");
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("ziel/Pendra.mde"))));
    // The planted link is replaced by a real folder, and the file it pointed to is left untouched.
    EXPECT_EQ(box.readFile(QStringLiteral("ziel/Vorlagen.alt/brief.doc")), "brief");
    EXPECT_EQ(box.readFile(QStringLiteral("fremd.txt")), "fremd");

    // Write permission for the owner is added: 0444 becomes 0644, and 0555 becomes 0755.
    EXPECT_EQ(modeOf(box.path(QStringLiteral("ziel/pendra.mde"))) & 0777, 0644U);
    EXPECT_EQ(modeOf(box.path(QStringLiteral("ziel/St6unst.exe"))) & 0777, 0755U);
    // The link keeps its relative text, so it resolves inside the target with the source's
    // spelling.
    EXPECT_EQ(QFile::symLinkTarget(box.path(QStringLiteral("ziel/Verweis.mde"))),
              box.path(QStringLiteral("ziel/Pendra.mde")));
    // The loop is copied as a link rather than followed, so the copy does not recurse into itself.
    EXPECT_TRUE(S_ISLNK(modeOf(box.path(QStringLiteral("ziel/Schleife")))));
    // The five entries are pendra.mde, Vorlagen.alt, St6unst.exe, Verweis.mde and Schleife.
    EXPECT_EQ(QDir(box.path(QStringLiteral("ziel")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              5);
}

TEST(RemoveDirectoryTreePosix, RemovesLinksButNeverWhatTheyPointTo) {
    const Sandbox box;
    box.writeFile(QStringLiteral("aussen/wichtig.txt"), "bleibt");
    box.writeFile(QStringLiteral("Pendra/Tabellen/Pendra_db.mdb"), "db");
    box.writeFile(QStringLiteral("Pendra/Pendra.ini"), "ini");
    link(box.path(QStringLiteral("aussen")), box.path(QStringLiteral("Pendra/Tabellen/Ordner")));
    link(box.path(QStringLiteral("aussen/wichtig.txt")), box.path(QStringLiteral("Pendra/Datei")));
    link(box.path(QStringLiteral("aussen")), box.path(QStringLiteral("Verweis")));

    // The lowercase spelling finds the folder. The links inside it are removed, while the outside
    // folder and file they point to remain.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("pendra/"))), 1);
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("Pendra"))));
    EXPECT_EQ(box.readFile(QStringLiteral("aussen/wichtig.txt")), "bleibt");

    // Given a link itself, only the link goes. Once it is gone, a second call returns 0.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("Verweis"))), 1);
    EXPECT_FALSE(QFileInfo(box.path(QStringLiteral("Verweis"))).isSymLink());
    EXPECT_EQ(box.readFile(QStringLiteral("aussen/wichtig.txt")), "bleibt");
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("Verweis"))), 0);
}

TEST(RemoveDirectoryTreePosix, RefusesTheRootAndHomeFolders) {
    const Sandbox box;
    box.writeFile(QStringLiteral("home/anna/Dokumente/brief.txt"), "brief");
    const ScopedEnv home("HOME", box.path(QStringLiteral("home/anna")));
    // The HOME folder, with or without a trailing slash, a folder above it and "/" are all refused
    // with 0, and nothing under them is touched.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home/anna/"))), 0);
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home"))), 0);
    EXPECT_EQ(box.readFile(QStringLiteral("home/anna/Dokumente/brief.txt")), "brief");
    EXPECT_EQ(RemoveDirectoryTree(QStringLiteral("/")), 0);

    // A folder below HOME may be removed, and HOME itself stays.
    EXPECT_EQ(RemoveDirectoryTree(box.path(QStringLiteral("home/anna/Dokumente"))), 1);
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("home/anna"))));
}

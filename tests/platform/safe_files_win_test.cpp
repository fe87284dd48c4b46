#include "platform/safe_files.h"
#include "support/sandbox.h"

#include <QDir>

#include <windows.h>

#include <cerrno>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

namespace {

// A symbolic link `name` in `folder` to the relative `target`. Wine's CreateSymbolicLinkW
// reports success and makes nothing; there the link is a Unix one, made by the Unix "ln" that
// Wine starts as it starts Windows programs.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolderLink(const QString& folder, const QString& name, const QString& target) {
    const std::wstring link =
        QDir::toNativeSeparators(folder + QLatin1Char('/') + name).toStdWString();
    CreateSymbolicLinkW(
        link.c_str(), QDir::toNativeSeparators(target).toStdWString().c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (exists(link)) {
        return true;
    }
    std::wstring command =
        (QStringLiteral("ln -s ") + target + QLatin1Char(' ') + name).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        QDir::toNativeSeparators(folder).toStdWString().c_str(), &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine neither waits for a Unix program nor gives its exit code: the link is looked for.
    for (int attempt = 0; attempt < 50 && !exists(link); ++attempt) {
        Sleep(100);
    }
    return exists(link);
}

}  // namespace

// A link to a folder is seen as a link, never opened, written through or followed.
TEST(SafeFilesWindows, AReparsePointIsNeitherFollowedNorWrittenThrough) {
    const Sandbox box;
    box.writeFile(QStringLiteral("fremd/Buch.mdb"), "Bücher");
    box.writeFile(QStringLiteral("baum/eigen.txt"), "eigen");
    ASSERT_TRUE(makeFolderLink(box.path(QStringLiteral("baum")), QStringLiteral("Ordner"),
                               QStringLiteral("../fremd")));
    const SafeFolder tree = SafeFolder::open(box.path(QStringLiteral("baum")), false);
    ASSERT_TRUE(tree.isOpen());

    const struct {
        const char* name;
        EntryKind kind;
    } cases[] = {
        {"eigen.txt", EntryKind::File}, {"Ordner", EntryKind::Link}, {"fehlt", EntryKind::Missing}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(tree.status(QString::fromLatin1(entry.name)).kind, entry.kind);
    }
    const QString link = QStringLiteral("Ordner");
    EXPECT_FALSE(tree.folder(link).isOpen());
    EXPECT_FALSE(tree.openForReading(link).isOpen());
    EXPECT_EQ(tree.createFile(link, 0644).error(), EEXIST);
    EXPECT_NE(tree.removeFolder(link), 0);
    EXPECT_FALSE(SafeFolder::open(box.path(QStringLiteral("baum/Ordner")), false).isOpen());
    EXPECT_EQ(box.readFile(QStringLiteral("fremd/Buch.mdb")), "Bücher");
}

// The tree copy's way of replacing a file: a new file, written, closed and renamed over it.
TEST(SafeFilesWindows, ANewFileRenamedOverAnExistingOneReplacesIt) {
    const Sandbox box;
    box.writeFile(QStringLiteral("baum/Pendra.ini"), "alt");
    const SafeFolder tree = SafeFolder::open(box.path(QStringLiteral("baum")), false);
    ASSERT_TRUE(tree.isOpen());
    {
        SafeFile copy = tree.createFile(QStringLiteral(".neu"), 0600);
        ASSERT_TRUE(copy.isOpen());
        EXPECT_EQ(copy.writeAll("neu"), 0);
        EXPECT_EQ(copy.sync(), 0);
        EXPECT_EQ(tree.createFile(QStringLiteral(".neu"), 0600).error(), EEXIST);
    }
    EXPECT_EQ(tree.rename(QStringLiteral(".neu"), QStringLiteral("Pendra.ini")), 0);
    QStringList names;
    EXPECT_EQ(tree.entries(names), 0);
    EXPECT_EQ(names, QStringList{QStringLiteral("Pendra.ini")});
    EXPECT_EQ(tree.openForReading(QStringLiteral("Pendra.ini")).readAll(), QByteArray("neu"));
}

TEST(SafeFilesWindows, EachPrivateTemporaryFolderIsNewAndTheRootsAreDrives) {
    const QString first = makePrivateTemporaryFolder(QStringLiteral("pendra-test-"));
    const QString second = makePrivateTemporaryFolder(QStringLiteral("pendra-test-"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(entryStatus(first).kind, EntryKind::Folder);
    EXPECT_EQ(removeFolder(first), 0);
    EXPECT_EQ(removeFolder(second), 0);
    EXPECT_EQ(rootOf(QStringLiteral("C:\\Programme\\Pendra\\")), QStringLiteral("C:/"));
    EXPECT_EQ(rootOf(QStringLiteral("Programme\\Pendra")), QString());
}

// The setup as root against a careful administrator's mistakes and a hostile local user's
// plants. Every run happens in a mount namespace of its own in which the system's folders
// are overlays: whatever the setup changes there lands in the overlays' upper layers, which
// the test lists afterwards, and the machine itself stays untouched.
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "support/demo_machine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <tuple>

using pendra::platform::RegistryStore;
using pendra::platform::RegType;
using pendra::platform::RegValue;
using pendra::test::DemoMachine;
using pendra::test::ScopedEnv;

namespace {

// These folders are mounted as overlays for every run; their upper folders ("u/etc" and so on) are
// mount points, not changes, so changes() leaves them out.
const QStringList kGuarded = {
    QStringLiteral("/etc"),  QStringLiteral("/opt"), QStringLiteral("/srv"), QStringLiteral("/usr"),
    QStringLiteral("/home"), QStringLiteral("/var"), QStringLiteral("/root")};
// The installed product's key: the tests write it by hand to fake an installation and check that
// an uninstall removes it.
const QString kProduct = QStringLiteral("Software\\velmora systeme gmbh\\Pendra\\1.0");
const QString kEnvironment =
    QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

// Root itself, or root through sudo without a password, with this process's environment.
std::optional<QStringList> asRoot() {
    // Already root: no prefix, and setup() calls unshare directly.
    if (::geteuid() == 0) {
        return QStringList();
    }
    // With -n, sudo fails instead of asking for a password, so a machine without passwordless sudo
    // gets nullopt and RootSafety skips.
    if (QProcess::execute(QStringLiteral("sudo"), {QStringLiteral("-n"), QStringLiteral("true")}) ==
        0) {
        // --preserve-env hands on this process's environment, TMPDIR set by Confined among it, so
        // the setup as root works on the same demo machine; the prefix ends with unshare, which
        // setup() continues.
        return QStringList{QStringLiteral("-n"), QStringLiteral("--preserve-env"),
                           QStringLiteral("unshare")};
    }
    return std::nullopt;
}

struct SetupRun {
    int exitCode = -1;
    QString output;
};

// A demo machine whose system folders are overlays for every setup run.
class Confined {
public:
    // tmp_ is declared after machine_, so machine_ is built before its tmpFolder() is read, and
    // TMPDIR points into the demo machine for every run.
    Confined() : tmp_("TMPDIR", machine_.tmpFolder()) { QDir().mkpath(layers()); }

    const DemoMachine& machine() const { return machine_; }

    // Runs `prepare` (shell, as root, inside the namespace), then the setup with `arguments`.
    SetupRun setup(const QStringList& arguments, const QString& prepare = {},
                   const QString& workingFolder = {}) const {
        // set -e ends the script when a mount fails, so the setup is not started against the real
        // folders.
        QString script = QStringLiteral("set -e\n");
        for (const QString& folder : kGuarded) {
            // For /etc, for example, the upper folder is layers/u/etc and the work folder
            // layers/w/etc; the overlay is mounted over /etc itself, so reads see the real files
            // while writes land in layers/u/etc.
            script += QStringLiteral(
                          "mkdir -p '%1/u%2' '%1/w%2'\n"
                          "mount -t overlay overlay -o lowerdir=%2,upperdir='%1/u%2',"
                          "workdir='%1/w%2' %2\n")
                          .arg(layers(), folder);
        }
        // The preparation runs after the mounts, so what it plants is confined too. sh -c takes
        // the word after the script, the setup's path, as $0 and the setup's arguments as $@, and
        // exec makes the exit code read back the setup's own.
        script += prepare + QStringLiteral("\nexec \"$0\" \"$@\"\n");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(workingFolder.isEmpty() ? machine_.path() : workingFolder);
        // Dereferenced without a check, since RootSafety::SetUp skips the test before any run when
        // asRoot() gives nothing.
        const QStringList root = *asRoot();
        // --propagation private keeps the overlay mounts inside the new namespace, so they vanish
        // with it and never reach the host's.
        process.start(
            root.isEmpty() ? QStringLiteral("unshare") : QStringLiteral("sudo"),
            root +
                QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                            QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                            script, QStringLiteral(PENDRA_MEDIUM_DIR "/setup")} +
                arguments);
        // Each run gets up to 100 seconds; the lock cases below hold a lock for up to 30.
        process.waitForFinished(100000);
        // The channels are merged, so output holds the setup's messages and errors in the order
        // they came.
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }

    // What the runs changed in the system's folders.
    QStringList changes() const {
        QStringList changed;
        // Every entry in the upper layers, hidden ones included, is listed relative to them:
        // layers/u/srv/app/Pendra.ini gives srv/app/Pendra.ini, because the cut is the layers path
        // plus "/u/", three characters.
        QDirIterator it(layers() + QStringLiteral("/u"),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(layers().size() + 3);
            if (!kGuarded.contains(QLatin1Char('/') + path)) {
                changed.append(path);
            }
        }
        // Sorted so a test can compare the whole list at once.
        changed.sort();
        return changed;
    }

    // The permission bits of a changed entry ("srv/app/Pendra.ini").
    int modeOf(const QString& changed) const {
        // lstat reports a link's own mode, not its target's. A missing entry leaves info zeroed,
        // so the result is 0, which the tests read as "not there".
        struct stat info {};
        ::lstat(QFile::encodeName(layers() + QStringLiteral("/u/") + changed).constData(), &info);
        // Keeps the permission bits plus setuid, setgid and sticky; drops the file type.
        return static_cast<int>(info.st_mode & 07777);
    }

private:
    QString layers() const { return machine_.path(QStringLiteral("layers")); }

    DemoMachine machine_;
    ScopedEnv tmp_;
};

// Builds "--unattended <mode>", adding "--dir <dir>" only when a folder is given.
QStringList args(const char* mode, const QString& dir = {}) {
    QStringList list = {QStringLiteral("--unattended"), QLatin1String(mode)};
    if (!dir.isEmpty()) {
        list << QStringLiteral("--dir") << dir;
    }
    return list;
}

// A script of another user's that leaves a mark when someone runs it; made by the
// namespace's preparation, which runs as root.
QString plantProgram(const QString& path, const QString& mark) {
    // printf writes a two-line shell script that touches the mark, and chown gives it to uid and
    // gid 65534, so it belongs to a user other than root; a mark that exists afterwards shows the
    // setup ran it.
    return QStringLiteral(
               "printf '#!/bin/sh\\ntouch %2\\n' > '%1' && chmod 755 '%1' && "
               "chown 65534:65534 '%1'\n")
        .arg(path, mark);
}

class RootSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (!asRoot()) {
            GTEST_SKIP() << "the setup's safety as root needs root or sudo without a password";
        }
    }
};

}  // namespace

TEST_F(RootSafety, FoldersNoUninstallCouldTakeBackAreRefusedBeforeAnythingIsWritten) {
    const Confined box;
    const QByteArray odbc = box.machine().readFile(QStringLiteral("odbc/odbc.ini"));
    const QByteArray registry = box.machine().readFile(QStringLiteral("system/registry.reg"));
    // Each entry must be refused: system folders, the root, virtual file systems, relative names,
    // a ".." that leads into /etc, and a name carrying a newline followed by an ODBC section.
    for (const char* dir :
         {"/etc", "/opt", "/srv/", "/usr/lib", "/", "/home", "/root", "/proc/self/x", "/dev/shm/x",
          "..", "Pendra", "/tmp/../etc", "/opt/Pendra\n[Pendra_DB]\nDriver=/tmp/evil.so"}) {
        const SetupRun run = box.setup(args("complete", QString::fromUtf8(dir)));
        // Exit code 3 and the message that the folder cannot be the installation folder, for every
        // one of them.
        EXPECT_EQ(run.exitCode, 3) << dir << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("kann nicht Installationsordner sein")))
            << run.output.toStdString();
    }
    // Every refusal came before any write, so the overlays hold no change at all.
    EXPECT_EQ(box.changes(), QStringList());
    // Names the setup cannot carry through; a user's folder (uid 1000), a group's, and a
    // user's environment passed on to root.
    const QString others = QStringLiteral("Andere Benutzer als der Administrator dürfen ");
    // Each case is a folder, a preparation and part of the expected message: a semicolon, an
    // overlong name, a folder owned by uid 1000, a group-writable folder, and a TMPDIR, HOME or
    // ODBC configuration that another user owns.
    const std::array<QString, 3> cases[] = {
        {QStringLiteral("/opt/Pendra;/opt/x"), {}, QStringLiteral("Semikolon")},
        {QStringLiteral("/opt/") + QString(1264, u'x'), {}, QStringLiteral("länger als")},
        {QStringLiteral("/srv/u/P"), QStringLiteral("mkdir /srv/u && chown 1000 /srv/u"), others},
        {QStringLiteral("/srv/g/P"), QStringLiteral("mkdir -p /srv/g/P && chmod 775 /srv/g/P"),
         others},
        {QStringLiteral("/opt/P"),
         QStringLiteral("mkdir /srv/t && chown 1000 /srv/t && TMPDIR=/srv/t"),
         others + QStringLiteral("den temporären Ordner")},
        {QStringLiteral("/opt/P"),
         QStringLiteral("mkdir /srv/h && chown 1000 /srv/h && unset PENDRA_SYSTEM_ROOT "
                        "XDG_DATA_HOME && HOME=/srv/h"),
         others + QStringLiteral("den Systemordner")},
        {QStringLiteral("/opt/P"),
         QStringLiteral(
             "cp -r \"$ODBCSYSINI\" /srv/o && chown -R 1000 /srv/o && ODBCSYSINI=/srv/o"),
         others + QStringLiteral("die ODBC-Konfiguration")},
    };
    // Every case ends with exit code 3 and names its reason in the output.
    for (const auto& [dir, prepare, told] : cases) {
        const SetupRun run = box.setup(args("complete", dir), prepare);
        EXPECT_EQ(run.exitCode, 3) << dir.left(40).toStdString() << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(told)) << run.output.toStdString();
    }
    for (const QString& changed : box.changes()) {
        // Only what the preparations made themselves may show up: their folders and the copied
        // ODBC files; anything else would be the setup's own writing.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^srv/(u|g|g/P|t|h|o|o/odbc(inst)?\\.ini)$"))
                        .match(changed)
                        .hasMatch())
            << changed.toStdString();
    }
    // The demo machine's ODBC and registry files are unchanged byte for byte.
    EXPECT_EQ(box.machine().readFile(QStringLiteral("odbc/odbc.ini")), odbc);
    EXPECT_EQ(box.machine().readFile(QStringLiteral("system/registry.reg")), registry);
}

TEST_F(RootSafety, AnExistingFolderKeepsItsOwnFilesAndPlantedProgramsNeverRun) {
    const Confined box;
    const QString mark = box.machine().path(QStringLiteral("ran-as-root"));
    box.machine().writeFile(QStringLiteral("opfer.txt"), "unverändert");
    // The preparation plants a foreign Setup.exe in the temporary folder, puts a foreign file into
    // the existing /srv/app, makes Pendra.ini a link to the victim file, and sets umask 000, which
    // the setup inherits through exec.
    const QString plant =
        plantProgram(box.machine().tmpFolder() + QStringLiteral("/Setup.exe"), mark) +
        QStringLiteral(
            "mkdir -p /srv/app && echo fremd > /srv/app/fremd.txt && "
            "ln -sf '%1' /srv/app/Pendra.ini && umask 000")
            .arg(box.machine().path(QStringLiteral("opfer.txt")));
    const SetupRun installed = box.setup(args("complete", QStringLiteral("/srv/app")), plant);
    // The install into the existing folder succeeds in spite of all that.
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    // Root's umask 000 opens nothing to other users.
    for (const auto& [entry, mode] : {std::pair{"pendra", 0755},
                                      {"Datev", 0755},
                                      {"Datev/Pendra_transfer.exe", 0755},
                                      {"Pendra.ini", 0644},
                                      {"Pendra-Setup.lst", 0644},
                                      {"St6unst.log", 0644}}) {
        // Directories and the transfer program get 0755 and data files 0644 whatever the inherited
        // umask, so the setup sets these modes itself.
        EXPECT_EQ(box.modeOf(QStringLiteral("srv/app/") + QLatin1String(entry)), mode) << entry;
    }
    // The linked Pendra.ini did not write through to the victim file.
    EXPECT_EQ(box.machine().readFile(QStringLiteral("opfer.txt")), "unverändert");

    // DATEV's own programs, the exports and the bank's data are not the components' own.
    const SetupRun components = box.setup(
        args("uninstall") << QStringLiteral("--components") << QStringLiteral("datev,online"),
        QStringLiteral("mkdir -p /srv/app/Datev/DATEV && echo d > /srv/app/Datev/DATEV/EXTF.csv && "
                       "echo d > /srv/app/Datev/dvprog.exe && echo b > /srv/app/Online/bank.dat"));
    EXPECT_EQ(components.exitCode, 0) << components.output.toStdString();
    for (const char* folder : {"Datev", "Online"}) {
        // For each component folder, the output says it still contains files.
        EXPECT_TRUE(components.output.contains(
            QStringLiteral("Der Ordner /srv/app/%1 enthält Dateien").arg(QLatin1String(folder))))
            << components.output.toStdString();
    }
    // The install created the transfer program in the upper layer alone, so once removed it leaves
    // no entry.
    EXPECT_FALSE(box.changes().contains(QStringLiteral("srv/app/Datev/Pendra_transfer.exe")));

    // The full uninstall follows on the same overlays.
    const SetupRun removed = box.setup(args("uninstall"));
    EXPECT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    // It reports that /srv/app still holds files, since the foreign one and the components'
    // leftovers stay.
    EXPECT_TRUE(removed.output.contains(QStringLiteral("Der Ordner /srv/app enthält Dateien")))
        << removed.output.toStdString();
    // What was not the installation's own stays, the components' folders' included.
    EXPECT_EQ(box.changes(), QStringLiteral("srv/app srv/app/Datev srv/app/Datev/DATEV "
                                            "srv/app/Datev/DATEV/EXTF.csv srv/app/Datev/dvprog.exe "
                                            "srv/app/Online srv/app/Online/bank.dat "
                                            "srv/app/fremd.txt")
                                 .split(u' '));
    // The foreign Setup.exe in the temporary folder never ran.
    EXPECT_FALSE(QFile::exists(mark));
    // The product's registry key is gone after the full uninstall.
    EXPECT_FALSE(RegistryStore::system().keyExists(kProduct).ok());
}

TEST_F(RootSafety, APathEditedByHandOrAPlantedUninstallerRemovesNothing) {
    const Confined box;
    RegistryStore store = RegistryStore::system();
    // The search path the setup would edit, expected to be the same after every run below.
    const RegValue searchPath = RegValue::fromText(
        QStringLiteral("%SystemRoot%\\system32;/usr/bin;"), RegType::ExpandString);
    store.createKey(kEnvironment);
    store.setValue(kEnvironment, QStringLiteral("Path"), searchPath);
    const QString work = box.machine().path(QStringLiteral("arbeit"));
    box.machine().writeFile(QStringLiteral("arbeit/eigen.txt"), "bleibt");
    for (const char* path : {"..", ".", "/", "relativ", "/etc"}) {
        // The faked installation is written afresh each round, so every run starts from the same
        // key with a different Path.
        store.createKey(kProduct);
        store.setValue(kProduct, QStringLiteral("Anwendung"),
                       RegValue::fromText(QStringLiteral("Pendra.mde"), RegType::String));
        store.setValue(kProduct, QStringLiteral("Path"),
                       RegValue::fromText(QLatin1String(path), RegType::String));
        // The working folder is "arbeit", which "." and "relativ" would resolve against; its file
        // must survive.
        const SetupRun run = box.setup(args("uninstall"), {}, work);
        // Each bogus Path ends the uninstall with exit code 1, and the search path stays
        // unchanged.
        EXPECT_EQ(run.exitCode, 1) << path << run.output.toStdString();
        RegValue after;
        store.queryValue(kEnvironment, QStringLiteral("Path"), &after);
        EXPECT_EQ(after.text(), searchPath.text()) << path;
    }
    EXPECT_EQ(box.machine().readFile(QStringLiteral("arbeit/eigen.txt")), "bleibt");
    // The ODBC configuration is still there after all five runs.
    EXPECT_FALSE(box.machine().readFile(QStringLiteral("odbc/odbc.ini")).isEmpty());

    // Another user's program, and root's own in a folder another user may change.
    const QString mark = box.machine().path(QStringLiteral("ran-as-root"));
    // The planted uninstaller sits in the working folder; the second round gives it to root but
    // the folder to uid 1000.
    const QString planted = plantProgram(work + QStringLiteral("/st6unst.exe"), mark);
    for (const QString& plant :
         {planted,
          planted + QStringLiteral("chown 0:0 '%1/st6unst.exe' && chown 1000 '%1'\n").arg(work)}) {
        // A real installation is made first, so the uninstall has something to remove.
        ASSERT_EQ(box.setup(args("complete", QStringLiteral("/opt/Pendra"))).exitCode, 0);
        const SetupRun removed = box.setup(args("uninstall"), plant, work);
        EXPECT_EQ(removed.exitCode, 1);
        // Both rounds end with the message that the program is not started, and the mark never
        // appears.
        EXPECT_TRUE(removed.output.contains(QStringLiteral("wird nicht gestartet")))
            << removed.output.toStdString();
        EXPECT_FALSE(QFile::exists(mark));
    }
    // The uninstallers could not run, so the components' files stay; nothing else changed.
    for (const QString& changed : box.changes()) {
        EXPECT_TRUE(changed.startsWith(QStringLiteral("opt/Pendra"))) << changed.toStdString();
    }

    // A group member adds lines to a log an administrator made group-writable; made safe
    // again, the log still names no place but the component's own.
    const QString banking = QStringLiteral("opt/Pendra/Online/Homebanking.exe");
    // Runs the uninstaller from the Windows folder on the installation's log during the
    // preparation; "|| true" keeps set -e from ending the script when it fails.
    const QString run =
        QStringLiteral("'%1/St6unst.exe' -n /opt/Pendra/St6unst.001 -f -q || true\n")
            .arg(box.machine().windowsFolder());
    // In the first round the group may write and the log gains lines naming /etc and /etc/issue;
    // the second takes group write away again.
    for (const QString& prepare :
         {QStringLiteral("chgrp -R 100 /opt/Pendra && chmod -R g+w /opt/Pendra && "
                         "printf 'Bereich\\t/etc\\nDatei\\t/etc/issue\\n' >> "
                         "/opt/Pendra/St6unst.001\n") +
              run,
          QStringLiteral("chmod -R g-w /opt/Pendra\n") + run}) {
        const bool groupMayWrite = prepare.contains(QStringLiteral("g+w"));
        // --help only lets the preparation run in the namespace; the uninstaller inside it does
        // the work.
        box.setup({QStringLiteral("--help")}, prepare);
        // Deleting /etc/issue would leave a whiteout entry in the upper layer, so its absence
        // shows the added lines removed nothing.
        EXPECT_FALSE(box.changes().contains(QStringLiteral("etc/issue")));
        // While the log is group-writable the uninstaller leaves Homebanking.exe in place; once
        // that is undone it removes the file, which modeOf then reports as 0.
        EXPECT_EQ(box.modeOf(banking) != 0, groupMayWrite) << prepare.toStdString();
    }
}

TEST_F(RootSafety, AFailedInstallerIsReportedAndALinkedFolderLosesOnlyItsLink) {
    const Confined box;
    // The medium's Setup.lst is copied, its Uninstaller entry is pointed at "../../../x", and the
    // copy is bind-mounted over the original inside the namespace.
    const QString medium = QStringLiteral(PENDRA_MEDIUM_DIR "/PendraTransfer/Setup.lst");
    const QString broken = box.machine().path(QStringLiteral("Setup.lst"));
    ASSERT_TRUE(QFile::copy(medium, broken));
    pendra::platform::writePrivateProfileString(QStringLiteral("Setup"),
                                                QStringLiteral("Uninstaller"),
                                                QStringLiteral("../../../x"), broken);
    // The installation folder /srv/Pendra is a link to /srv/echt.
    const SetupRun failed =
        box.setup(args("complete", QStringLiteral("/srv/Pendra")),
                  QStringLiteral("mkdir -p /srv/echt && ln -s /srv/echt /srv/Pendra && "
                                 "mount --bind '%1' '%2'")
                      .arg(broken, medium));
    // The component's install fails with exit code 1 and an error message, claims no success, and
    // creates nothing at "x".
    EXPECT_EQ(failed.exitCode, 1) << failed.output.toStdString();
    EXPECT_TRUE(failed.output.contains(
        QStringLiteral("Das Datev-Schnittstellen - Setup ist mit einem Fehler beendet worden!")))
        << failed.output.toStdString();
    EXPECT_FALSE(failed.output.contains(QStringLiteral("DATEV-Schnittstelle wurde installiert.")));
    EXPECT_FALSE(QFileInfo::exists(box.machine().path(QStringLiteral("x"))));

    // The uninstall removes only the link, says so, and keeps the list in /srv/echt.
    const SetupRun removed = box.setup(args("uninstall"));
    EXPECT_EQ(removed.exitCode, 1) << removed.output.toStdString();
    EXPECT_TRUE(removed.output.contains(QStringLiteral("Nur die Verknüpfung wurde entfernt")))
        << removed.output.toStdString();
    EXPECT_FALSE(removed.output.contains(QStringLiteral("erforlgreich")));
    EXPECT_TRUE(box.changes().contains(QStringLiteral("srv/echt/Pendra-Setup.lst")));
    // The link was made in the upper layer, so its removal leaves no entry.
    EXPECT_FALSE(box.changes().contains(QStringLiteral("srv/Pendra")));

    // The owner of the level above turns the installation folder into a link to another.
    ASSERT_EQ(box.setup(args("complete", QStringLiteral("/srv/p/Pendra"))).exitCode, 0);
    // The preparation gives /srv/p to uid 1000, moves the installation to alt, and puts a link to
    // a foreign folder in its place.
    const QString swap = QStringLiteral(
        "chown 1000 /srv/p && mv /srv/p/Pendra /srv/p/alt && mkdir -p /srv/b/Datev && "
        "echo b > /srv/b/Datev/Buchungen.csv && ln -s /srv/b /srv/p/Pendra");
    for (const QStringList& arguments :
         {args("uninstall") << QStringLiteral("--components") << QStringLiteral("datev"),
          args("uninstall")}) {
        // The overlays keep the first round's swap, so test -L skips it in the second round.
        const SetupRun linked =
            box.setup(arguments, QStringLiteral("test -L /srv/p/Pendra || { %1; }").arg(swap));
        EXPECT_EQ(linked.exitCode, 1) << linked.output.toStdString();
        for (const char* kept : {"srv/b/Datev/Buchungen.csv", "srv/p/alt/Datev/Pendra_transfer.exe",
                                 "srv/p/alt/Pendra.ini.exe"}) {
            // With the folder swapped under it, each uninstall fails and keeps the foreign
            // bookings, the moved installation's files and its Pendra.ini.exe.
            EXPECT_NE(box.modeOf(QLatin1String(kept)), 0) << kept;
        }
        // No Pendra.ini is written into the link's target.
        EXPECT_FALSE(box.changes().contains(QStringLiteral("srv/b/Pendra.ini")));
    }

    // Any user may lock the system root's folder or the installation folder; the setup waits a
    // while, then says so. The first lock ends while the second run waits for its registry;
    // the third run, on an installed application, records only the components.
    for (const auto& [folder, seconds, told] :
         {std::tuple{box.machine().path(QStringLiteral("system")), 15, "in die Registrierung"},
          {QStringLiteral("/srv/Neu"), 30, "Pendra.ini konnte nicht geschrieben werden"},
          {box.machine().path(QStringLiteral("system")), 15, "in die Registrierung"}}) {
        // Each round, nobody holds a lock for some seconds in the background; "sleep 1" lets the
        // lock be taken before the setup starts.
        const SetupRun locked = box.setup(
            args("complete", QStringLiteral("/srv/Neu")),
            QStringLiteral("mkdir -p /srv/Neu && runuser -u nobody -- flock '%1' sleep %2 "
                           ">/dev/null 2>&1 &\nsleep 1")
                .arg(folder)
                .arg(seconds));
        // Each locked run ends with exit code 1 and names where it could not write.
        EXPECT_EQ(locked.exitCode, 1) << locked.output.toStdString();
        EXPECT_TRUE(locked.output.contains(QLatin1String(told))) << locked.output.toStdString();
    }
}

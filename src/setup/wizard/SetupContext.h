#pragma once

#include "ui/message_sink.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace pendra::setup {

// A folder of this run's own below the temporary folder, readable only by the user running
// the setup, for the copies of the component installers: nobody else can place or change a
// program that the setup starts. Made on first use; removed at the end with the copies in it.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder with one trailing separator; empty when it cannot be made.
    QString path() const;

private:
    mutable QString path_;
};

// What the run's pages found out, for the finish page to tell.
struct RunOutcome {
    bool uninstall = false;
    // A message told of something the uninstall left behind.
    bool removalFailed = false;
    // What the uninstall leaves on purpose, each named as the finish page lists it.
    QStringList leftBehind;
    // The parts whose installation did not end well, named as the finish page lists them.
    QStringList notInstalled;
};

// What every page and step of one setup run shares: where its messages go, the folder the
// setup was started from and the installation folder, which the choice page sets from the
// product key and the folder page replaces.
struct SetupContext {
    SetupContext(ui::MessageSink& sink, QString source, QString installDir = {})
        : messages(sink),
          sourceDirectory(std::move(source)),
          installationDirectory(std::move(installDir)) {}

    ui::MessageSink& messages;
    // Ends in exactly one separator.
    QString sourceDirectory;
    // Begins at the root and ends in "/" once a page has chosen it.
    QString installationDirectory;
    PrivateFolder installerCopies;
    // Told by the pages, which see the context as read-only, and read by the finish page.
    mutable RunOutcome outcome;
};

// The folder of a program file, with exactly one trailing separator.
QString sourceDirectoryOf(const QString& programPath);

}  // namespace pendra::setup

// setup: the wizard that installs the accounting application and its components, or removes
// them. With arguments it runs without a window (setup --help).
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/sockets.h"
#include "setup/cli/unattended.h"
#include "setup/gui/Frame.h"
#include "setup/wizard/SetupContext.h"
#include "ui/console_message_sink.h"
#include "ui/german_translation.h"
#include "ui/qt_message_sink.h"

#include <QApplication>

#include <iostream>

namespace {

const QString kSocketsFailed = QStringLiteral("Fehler beim Initialisieren der Windows-Sockets.");

// Runs the wizard window; returns 1 after a warning box when sockets cannot start, otherwise 0
// once the frame closes, whatever the user did.
int runWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("setup"));
    pendra::ui::installGermanTranslation(app);

    pendra::ui::QtMessageSink messages(QStringLiteral("PENDRA Setup"));
    if (!pendra::platform::startSockets()) {
        messages.show(kSocketsFailed, {}, pendra::ui::Icon::Warning);
        return 1;
    }
    // The source directory is derived from the native path of the running program.
    pendra::setup::SetupContext context{
        messages,
        pendra::setup::sourceDirectoryOf(
            pendra::platform::nativePath(QCoreApplication::applicationFilePath())),
        {}};
    pendra::setup::Frame frame(context);
    // Set once the frame exists, so messages shown from here on belong to the frame's window.
    messages.setParent(&frame);
    frame.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    pendra::platform::useInstallationModes();
    // Without arguments the window runs; any argument selects the console run, whose exit code
    // comes from cli.
    if (argc <= 1) {
        return runWindow(argc, argv);
    }
    pendra::platform::useStartingConsole();
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("setup"));
    if (!pendra::platform::startSockets()) {
        // The socket failure is written to standard error, since no window exists in this mode.
        pendra::ui::ConsoleMessageSink messages(std::cerr, std::cin,
                                                pendra::ui::ConsoleMessageSink::Input::None, false);
        messages.show(kSocketsFailed);
        return pendra::setup::cli::Failed;
    }
    // The program name is dropped; the rest of the arguments go to cli::run with standard output
    // and standard error.
    return pendra::setup::cli::run(QCoreApplication::arguments().mid(1), {std::cout, std::cerr});
}

/*
 * Shows the main installation's status lines. Once the page is opened the installing line turns
 * on, and after the delay the installation runs with a callback that lights further lines. If it
 * may go on, a timer polls the settings editor's installer until there is a result, which is
 * reported and turns Next on.
 */
#include "setup/gui/MainInstallationPage.h"

#include "setup/installation/main_installation.h"

namespace pendra::setup {

MainInstallationPage::MainInstallationPage(const SetupContext& context, WizardView& view,
                                           QWidget* parent)
    : WorkPage(mainInstallationLines(), Lines::Grey, parent), context_(context), view_(view) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        // While the cancel question is open the tick does nothing, and the result is read on a
        // later tick.
        if (held()) {
            return;
        }
        // The next page copies its installer to where this one's still may be read.
        if (const std::optional<int> result = run_.settingsEditor->result()) {
            poll_.stop();
            reportSettingsEditorInstaller(*result, context_);
            view_.enableNext(true);
        }
    });
}

void MainInstallationPage::opened() {
    turnOn(kLineInstalling);
    startAfterDelay([this] {
        run_ = runMainInstallation(context_, turnOnLine());
        if (run_.mayGoOn) {
            poll_.start();
        }
    });
}

}  // namespace pendra::setup

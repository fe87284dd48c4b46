/*
 * Runs each wizard page's work at once on the console. showPage dispatches by page and updates the
 * page counter and the Next flag that the caller's loop reads. The work pages print their status
 * lines through a TurnOnLine built by printing. They keep the installer runs and uninstaller
 * process ids they start, and waitForStarted later waits for all of them.
 */
#include "setup/cli/UnattendedView.h"

#include "setup/installation/main_installation.h"
#include "setup/uninstall/uninstall.h"

#include <algorithm>

namespace pendra::setup::cli {

void UnattendedView::showPage(Page page) {
    // Counts every call, including repeats of the same page, so the caller can tell whether a
    // press of Next showed a page at all.
    ++pagesShown_;
    // Next stays off unless the page's work allows going on; Choice and Folder turn it on straight
    // away.
    nextEnabled_ = false;
    switch (page) {
        case Page::Choice:
            nextEnabled_ = true;
            return;
        case Page::Folder:
            // The folder page delivers what the command line named, or its proposal.
            context_.installationDirectory = folder_;
            nextEnabled_ = true;
            return;
        case Page::MainInstallation:
            mainInstallation();
            return;
        case Page::Datev:
            component(Component::Datev);
            return;
        case Page::Online:
            component(Component::Online);
            return;
        case Page::Uninstall:
            removal();
            return;
        case Page::Finish:
            finishPage();
            return;
    }
}

void UnattendedView::print(const QString& line) {
    out_ << line.toStdString() << '\n' << std::flush;
}

// Prints a page's line when it turns on.
TurnOnLine UnattendedView::printing(std::vector<StatusLine> lines) {
    // The lines are moved into the closure, so it stays usable after this call returns. An id that
    // is not in the list prints nothing.
    return [this, lines = std::move(lines)](int id) {
        const auto line =
            std::find_if(lines.begin(), lines.end(),
                         [id](const StatusLine& candidate) { return candidate.id == id; });
        if (line != lines.end()) {
            print(line->text);
        }
    };
}

void UnattendedView::mainInstallation() {
    const TurnOnLine turnOn = printing(mainInstallationLines());
    // The installing line is printed before the run starts, so it appears even if the run fails at
    // once.
    turnOn(kLineInstalling);
    MainInstallationRun run = runMainInstallation(context_, turnOn);
    if (run.mayGoOn) {
        // The next page copies its installer to where this one's still may be read.
        reportSettingsEditorInstaller(run.settingsEditor->waitForResult(), context_);
    }
    // Kept whether or not the run may go on, so that waitForStarted also waits for it.
    installers_.push_back(std::move(run.settingsEditor));
    nextEnabled_ = run.mayGoOn;
}

void UnattendedView::component(Component component) {
    const std::vector<StatusLine> lines = componentLines(component);
    // The page's first line is printed directly, apart from the ids that turnOn prints.
    print(lines.front().text);
    const TurnOnLine turnOn = printing(lines);
    std::unique_ptr<InstallerRun> run = startComponentInstaller(component, context_, turnOn);
    // Only a started installer is waited for and reported; Next is enabled either way.
    if (run->started()) {
        reportInstaller(run->waitForResult(), component, context_, turnOn);
    }
    installers_.push_back(std::move(run));
    nextEnabled_ = true;
}

void UnattendedView::removal() {
    const RemovalOutcome outcome = removeInstallation(flags_, context_, printing(uninstallLines()));
    // Each removal page overwrites this flag with its own result.
    removalFailed_ = outcome.failed;
    uninstallers_.insert(uninstallers_.end(), outcome.uninstallers.begin(),
                         outcome.uninstallers.end());
    nextEnabled_ = true;
}

void UnattendedView::finishPage() {
    for (const QString& text : finishTexts(context_.outcome)) {
        print(text);
    }
    completeFinishPage(context_, *this);
}

// Installers are waited for first, in the order they started, then each uninstaller process by its
// id.
void UnattendedView::waitForStarted() {
    for (const auto& run : installers_) {
        run->waitForResult();
    }
    for (const qint64 id : uninstallers_) {
        waitForProcess(id);
    }
}

}  // namespace pendra::setup::cli

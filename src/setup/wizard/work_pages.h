#pragma once

#include "setup/installation/installer_runner.h"
#include "setup/machine_settings/product_key.h"
#include "setup/uninstall/uninstall.h"
#include "setup/wizard/SetupContext.h"
#include "setup/wizard/Wizard.h"
#include "setup/wizard/work_page.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pendra::setup {

// A line of a work page: its id and its text. Id 0 is a page's heading, shown from the start.
struct StatusLine {
    int id = 0;
    QString text;
};

// The status lines of the main installation page; all stand grey until turned on.
std::vector<StatusLine> mainInstallationLines();
// The lines of the uninstall page; all stand grey until turned on.
std::vector<StatusLine> uninstallLines();
// The heading and the lines of a component page; the lines appear as they are turned on.
std::vector<StatusLine> componentLines(Component component);

// The lines of the finish page: what the run did, and which parts failed or stay.
QStringList finishTexts(const RunOutcome& outcome);

// The installer copied into the run's own folder, awaiting the uninstaller it may hand over to.
RunnerParameter copiedInstaller(const SetupContext& context);

// A component page's lines and message for its installer's outcome; a component is recorded
// only when its installer ended well, and named on the finish page otherwise. Returns whether
// a failure was reported.
bool reportInstaller(int result, Component component, const SetupContext& context,
                     const TurnOnLine& turnOn);

// The main installation page once its second has passed: starts the settings editor's
// installer, which runs on by itself, then installs the application. `mayGoOn` tells whether
// "Weiter >>" may be enabled: not when the installation folder could not be made.
struct MainInstallationRun {
    std::unique_ptr<InstallerRun> settingsEditor;
    bool mayGoOn = false;
};
MainInstallationRun runMainInstallation(const SetupContext& context, const TurnOnLine& turnOn);

// The settings editor's installer has ended: a failure is told like a component's, so that a
// failed installer is never taken for an installed one.
void reportSettingsEditorInstaller(int result, const SetupContext& context);

// The uninstall page: removes what the choice page ticked and tells the finish page how it
// went and what stays.
RemovalOutcome removeInstallation(const ChoiceFlags& flags, const SetupContext& context,
                                  const TurnOnLine& turnOn);

// A component page once its second has passed: starts the copied installer and turns on the
// line that says so. An installer that cannot be started is reported at once.
std::unique_ptr<InstallerRun> startComponentInstaller(Component component,
                                                      const SetupContext& context,
                                                      const TurnOnLine& turnOn);

}  // namespace pendra::setup

/*
 * Runs the removal inside opened(), lighting status lines through the callback, and turns Next on
 * once removeInstallation returns.
 */
#include "setup/gui/UninstallPage.h"

#include "setup/uninstall/uninstall.h"

namespace pendra::setup {

UninstallPage::UninstallPage(const ChoiceFlags& flags, const SetupContext& context,
                             WizardView& view, QWidget* parent)
    : WorkPage(uninstallLines(), Lines::Grey, parent),
      flags_(flags),
      context_(context),
      view_(view) {}

void UninstallPage::opened() {
    removeInstallation(flags_, context_, turnOnLine());
    view_.enableNext(true);
}

}  // namespace pendra::setup

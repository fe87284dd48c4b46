#pragma once

#include "setup/gui/WorkPage.h"
#include "setup/wizard/SetupContext.h"
#include "setup/wizard/Wizard.h"

namespace pendra::setup {

// The uninstall: the removal runs as soon as the page shows.
class UninstallPage : public WorkPage {
    Q_OBJECT

public:
    UninstallPage(const ChoiceFlags& flags, const SetupContext& context, WizardView& view,
                  QWidget* parent);
    void opened() override;

private:
    ChoiceFlags flags_;
    const SetupContext& context_;
    WizardView& view_;
};

}  // namespace pendra::setup

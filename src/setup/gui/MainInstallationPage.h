#pragma once

#include "setup/gui/WorkPage.h"
#include "setup/wizard/SetupContext.h"
#include "setup/wizard/Wizard.h"

#include <QTimer>

namespace pendra::setup {

// The main installation: after a second the settings editor's installer starts and the
// application is installed; "Weiter >>" comes on once that installer has ended.
class MainInstallationPage : public WorkPage {
    Q_OBJECT

public:
    MainInstallationPage(const SetupContext& context, WizardView& view, QWidget* parent);
    void opened() override;

private:
    const SetupContext& context_;
    WizardView& view_;
    MainInstallationRun run_;
    QTimer poll_;
};

}  // namespace pendra::setup

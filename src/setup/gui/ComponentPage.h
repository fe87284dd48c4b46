#pragma once

#include "setup/gui/WorkPage.h"
#include "setup/wizard/SetupContext.h"
#include "setup/wizard/Wizard.h"

#include <QTimer>

#include <memory>

namespace pendra::setup {

// The DATEV interface or the online banking: the component is recorded at once, its installer
// starts after a second and is watched every 100 ms until its outcome is known.
class ComponentPage : public WorkPage {
    Q_OBJECT

public:
    ComponentPage(Component component, const SetupContext& context, WizardView& view,
                  QWidget* parent);
    void opened() override;

private:
    void startInstaller();
    void poll();

    Component component_;
    const SetupContext& context_;
    WizardView& view_;
    std::unique_ptr<InstallerRun> run_;
    QTimer poll_;
};

}  // namespace pendra::setup

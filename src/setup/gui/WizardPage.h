#pragma once

#include <QWidget>

namespace pendra::setup {

// A page of the wizard, laid over the frame's placeholder. The frame calls opened() once the
// page is shown and painted and the previous page is gone.
class WizardPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void opened() {}
    // "Weiter >>" was pressed: the page hands over what it shows before the wizard goes on.
    virtual void leave() {}
    // While the frame asks whether to cancel, the page starts no work; work that fell due
    // meanwhile starts once the question is answered No.
    virtual void hold(bool /*held*/) {}
};

}  // namespace pendra::setup

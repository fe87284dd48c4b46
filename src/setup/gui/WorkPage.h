#pragma once

#include "setup/gui/WizardPage.h"
#include "setup/wizard/work_pages.h"

#include <QLabel>
#include <QTimer>

#include <functional>
#include <vector>

namespace pendra::setup {

// A page of the installation work: a column of status lines, each a label named "id" plus
// its id, that turn on as the work goes.
class WorkPage : public WizardPage {
    Q_OBJECT

public:
    // Lines either stand grey until turned on, or are hidden until then (the heading, id 0,
    // always shows).
    enum class Lines { Grey, Appearing };

    WorkPage(const std::vector<StatusLine>& lines, Lines mode, QWidget* parent);

    void turnOn(int id);
    TurnOnLine turnOnLine() {
        return [this](int id) { turnOn(id); };
    }
    void hold(bool held) override;

protected:
    // How often a page asks a running installer for its outcome.
    static constexpr int kPollMs = 100;

    // Starts the work a second from now, or when a cancel question open then is answered No.
    void startAfterDelay(std::function<void()> work);
    bool held() const { return held_; }

private:
    void startDueWork();

    std::vector<QLabel*> labels_;
    QTimer delay_;
    std::function<void()> work_;
    bool held_ = false;
    bool due_ = false;
};

}  // namespace pendra::setup

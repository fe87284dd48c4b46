/*
 * Runs one component's installer from its page: opening the page schedules the start, a failed
 * start enables "Weiter" at once, and otherwise a timer polls the run until it yields a result,
 * which is reported before the next step is enabled.
 */
#include "setup/gui/ComponentPage.h"

namespace pendra::setup {

ComponentPage::ComponentPage(Component component, const SetupContext& context, WizardView& view,
                             QWidget* parent)
    : WorkPage(componentLines(component), Lines::Appearing, parent),
      component_(component),
      context_(context),
      view_(view) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ComponentPage::poll);
}

void ComponentPage::opened() {
    startAfterDelay([this] { startInstaller(); });
}

void ComponentPage::startInstaller() {
    run_ = startComponentInstaller(component_, context_, turnOnLine());
    if (run_->started()) {
        poll_.start();
    } else {
        view_.enableNext(true);
    }
}

void ComponentPage::poll() {
    // While held() is true the result is not read, so reporting waits for a later tick.
    const std::optional<int> result = held() ? std::nullopt : run_->result();
    if (!result) {
        return;
    }
    poll_.stop();
    reportInstaller(*result, component_, context_, turnOnLine());
    view_.enableNext(true);
}

}  // namespace pendra::setup

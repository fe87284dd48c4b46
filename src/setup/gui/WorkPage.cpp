/*
 * Builds a column of labels from the status lines, tags each with its id in the lineId property,
 * and turns lines on by that id. startAfterDelay arms a one-shot timer whose timeout marks the
 * work as due. The work then runs at once, or, while the page is held, when hold(false) comes.
 */
#include "setup/gui/WorkPage.h"

#include <QVBoxLayout>

namespace pendra::setup {

namespace {

constexpr int kDelayMs = 1000;

}  // namespace

WorkPage::WorkPage(const std::vector<StatusLine>& lines, Lines mode, QWidget* parent)
    : WizardPage(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    for (const StatusLine& line : lines) {
        auto* label = new QLabel(line.text, this);
        label->setObjectName(QStringLiteral("id%1").arg(line.id));
        label->setWordWrap(true);
        label->setProperty("lineId", line.id);
        // Grey lines show disabled and Appearing lines are enabled but hidden, so turnOn has to
        // set both.
        if (line.id != 0) {
            label->setEnabled(mode == Lines::Appearing);
            label->setVisible(mode == Lines::Grey);
        }
        column->addWidget(label);
        labels_.push_back(label);
    }
    column->addStretch();
    delay_.setSingleShot(true);
    delay_.setInterval(kDelayMs);
    connect(&delay_, &QTimer::timeout, this, [this] {
        due_ = true;
        startDueWork();
    });
}

void WorkPage::startAfterDelay(std::function<void()> work) {
    work_ = std::move(work);
    delay_.start();
}

void WorkPage::hold(bool held) {
    held_ = held;
    startDueWork();
}

void WorkPage::startDueWork() {
    if (due_ && !held_) {
        // Cleared before the call so the work runs once, even if hold is toggled again.
        due_ = false;
        work_();
    }
}

void WorkPage::turnOn(int id) {
    for (QLabel* label : labels_) {
        // Every label carrying the id is turned on, not just the first.
        if (label->property("lineId").toInt() == id) {
            label->setEnabled(true);
            label->setVisible(true);
        }
    }
}

}  // namespace pendra::setup

#include "transfer/gui/TransferStartForm.h"

#include "common/failure.h"
#include "platform/process_end.h"
#include "transfer/RunDamo.h"
#include "transfer/commands.h"
#include "ui/cross_thread_message_sink.h"
#include "ui_TransferStartForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <cstdlib>

namespace pendra::transfer {

namespace {

constexpr int kProgressIntervalMs = 100;

}  // namespace

TransferStartForm::TransferStartForm(ui::MessageSink& messages, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TransferStartForm>()), messages_(messages) {
    ui_->setupUi(this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    activity_ = new QProgressBar(this);
    activity_->setRange(0, 0);
    activity_->setMaximumWidth(160);
    activity_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(activity_);
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &TransferStartForm::showProgress);

    for (const Command& command : kCommands) {
        const QString entry = QLatin1String(command.menuEntry);
        connect(findChild<QAction*>(entry), &QAction::triggered, this,
                [this, entry] { menuEntryClicked(entry, 0); });
    }
    connect(ui_->cmdstop, &QPushButton::clicked, this, &TransferStartForm::stop);
}

TransferStartForm::~TransferStartForm() = default;

void TransferStartForm::BwOutp_Click(int index) {
    menuEntryClicked(QStringLiteral("BwOutp"), index);
}

void TransferStartForm::StammOutp_Click(int index) {
    menuEntryClicked(QStringLiteral("StammOutp"), index);
}

void TransferStartForm::Kontenoutp_Click(int index) {
    menuEntryClicked(QStringLiteral("Kontenoutp"), index);
}

void TransferStartForm::menuEntryClicked(const QString& entry, int index) {
    const Command* command = commandOfMenuEntry(entry);
    if (index == 0 && command != nullptr) {
        run(command->function);
    }
}

void TransferStartForm::run(void (*command)(CommandRun&)) {
    // While DATEV's converter runs the window handles events; a second command then would
    // rewrite the converter's settings under it.
    if (busy_) {
        return;
    }
    setBusy(true);
    ui::CrossThreadMessageSink messages(messages_, this);
    CommandRun commandRun(
        messages, [this](int records) { written_.store(records, std::memory_order_relaxed); });
    const std::optional<QString> failure = runOnOwnThread(command, commandRun);
    if (failure) {
        const QString kept = commandRun.marked() > 0
                                 ? QStringLiteral(
                                       "\n\nWas bis dahin geschrieben und als gebucht "
                                       "gekennzeichnet wurde, bleibt erhalten.")
                                 : QString();
        messages_.show(QStringLiteral("Die Ausspielung wurde wegen eines Fehlers beendet:\n\n%1")
                               .arg(*failure) +
                           kept,
                       {}, ui::Icon::Critical);
    }
    RunDamo::reportRefused(commandRun);
    setBusy(false);
}

// The command runs on a thread of its own while this one keeps the window responsive, so
// that Stop is reached also while the database does not answer. Returns the failure that
// ended it, if one did.
std::optional<QString> TransferStartForm::runOnOwnThread(void (*command)(CommandRun&),
                                                         CommandRun& run) {
    std::optional<QString> failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            command(run);
        } catch (const Failure& ended) {
            failure = ended.message();
        }
    }));
    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return failure;
}

// Read by this thread on a timer, also while a note of the command is open, so that the count
// beside a note is the one it speaks of.
void TransferStartForm::showProgress() {
    if (const int records = written_.load(std::memory_order_relaxed); records > 0) {
        status_->setText(QStringLiteral("Datensätze geschrieben: %1").arg(records));
    }
}

void TransferStartForm::setBusy(bool busy) {
    busy_ = busy;
    written_.store(0, std::memory_order_relaxed);
    if (busy) {
        progressTimer_.start();
    } else {
        progressTimer_.stop();
    }
    menuBar()->setEnabled(!busy);
    activity_->setVisible(busy);
    status_->setText(busy ? QStringLiteral("Ausspielung läuft …") : QString());
}

void TransferStartForm::stop() {
    if (busy_) {
        // Ending at once must not let the command go on; what it wrote and marked so far
        // stays, and a marking under way is undone by the database.
        platform::endThisProcessAtOnce(EXIT_SUCCESS);
    }
    emit stopRequested();
}

void TransferStartForm::closeEvent(QCloseEvent* event) {
    stop();
    event->accept();
}

}  // namespace pendra::transfer

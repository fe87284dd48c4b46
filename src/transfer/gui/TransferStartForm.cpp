#include "transfer/gui/TransferStartForm.h"

#include "common/failure.h"
#include "transfer/RunDamo.h"
#include "transfer/commands.h"
#include "ui/cross_thread_message_sink.h"
#include "ui_TransferStartForm.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <cstdlib>

namespace pendra::transfer {

namespace {

constexpr qint64 kProgressIntervalMs = 100;

}  // namespace

TransferStartForm::TransferStartForm(ui::MessageSink& messages, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TransferStartForm>()), messages_(messages) {
    ui_->setupUi(this);
    status_ = new QLabel(this);
    activity_ = new QProgressBar(this);
    activity_->setRange(0, 0);
    activity_->setMaximumWidth(160);
    activity_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(activity_);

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
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    CommandRun commandRun(messages, [this, &sinceUpdate](int records) {
        if (sinceUpdate.elapsed() >= kProgressIntervalMs) {
            QMetaObject::invokeMethod(
                this, [this, records] { showProgress(records); }, Qt::QueuedConnection);
            sinceUpdate.restart();
        }
    });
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

void TransferStartForm::showProgress(int records) {
    if (busy_) {
        status_->setText(QStringLiteral("Datensätze geschrieben: %1").arg(records));
    }
}

void TransferStartForm::setBusy(bool busy) {
    busy_ = busy;
    menuBar()->setEnabled(!busy);
    activity_->setVisible(busy);
    status_->setText(busy ? QStringLiteral("Ausspielung läuft …") : QString());
}

void TransferStartForm::stop() {
    if (busy_) {
        // Ending at once must not let the command go on; what it wrote and marked so far
        // stays, and a marking under way is undone by the database.
        std::_Exit(EXIT_SUCCESS);
    }
    emit stopRequested();
}

void TransferStartForm::closeEvent(QCloseEvent* event) {
    stop();
    event->accept();
}

}  // namespace pendra::transfer

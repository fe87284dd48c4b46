#pragma once

#include "ui/message_sink.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace pendra::transfer {

// A converter run that did not carry every record of its interface file into DATEV's data.
struct ConverterRefusal {
    QString interfaceFile;
    QString protocolFile;
    int exitCode = 0;  // the converter's: 1 to 250 that many records, 251 more, else all
};

// One run of an export command: where its messages go, who hears of its progress, and
// whether a check stopped it before its end.
class CommandRun {
public:
    using Progress = std::function<void(int recordsWritten)>;

    explicit CommandRun(ui::MessageSink& messages, Progress progress = {})
        : messages_(messages), progress_(std::move(progress)) {}

    ui::MessageSink& messages() const { return messages_; }
    const Progress& progress() const { return progress_; }

    // A check of a setting, a value or an answer ended the command early.
    void markStopped() { stopped_ = true; }
    bool stopped() const { return stopped_; }

    // Records were marked booked and stay so, whatever ends the command later.
    void noteMarked(int records) { marked_ += records; }
    int marked() const { return marked_; }

    void addRefusal(ConverterRefusal refusal) { refusals_.append(std::move(refusal)); }
    const QList<ConverterRefusal>& refusals() const { return refusals_; }

private:
    ui::MessageSink& messages_;
    Progress progress_;
    bool stopped_ = false;
    int marked_ = 0;
    QList<ConverterRefusal> refusals_;
};

}  // namespace pendra::transfer

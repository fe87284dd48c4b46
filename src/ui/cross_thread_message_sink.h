#pragma once

#include "ui/message_sink.h"

#include <QObject>
#include <QPointer>

namespace pendra::ui {

// Lets a command that runs on a thread of its own show its messages through a sink of the
// window's thread: each message waits there for the user's answer, as a box shown directly
// would. The window's thread must keep handling events meanwhile.
class CrossThreadMessageSink : public MessageSink {
public:
    // `context` lives on the thread that owns `target`.
    CrossThreadMessageSink(MessageSink& target, QObject* context)
        : target_(target), context_(context) {}

    Answer ask(const Message& message) override;

private:
    MessageSink& target_;
    QPointer<QObject> context_;
};

}  // namespace pendra::ui

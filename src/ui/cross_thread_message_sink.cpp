/*
 * Sends each question straight to the target on the context's thread, or when there is no context;
 * otherwise it blocks this thread until the context's thread has answered.
 */
#include "ui/cross_thread_message_sink.h"

#include <QMetaObject>
#include <QThread>

namespace pendra::ui {

Answer CrossThreadMessageSink::ask(const Message& message) {
    if (context_ == nullptr || context_->thread() == QThread::currentThread()) {
        return target_.ask(message);
    }
    // Stays Cancel when the queued call never runs.
    Answer answer = Answer::Cancel;
    QMetaObject::invokeMethod(
        context_, [&] { answer = target_.ask(message); }, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace pendra::ui

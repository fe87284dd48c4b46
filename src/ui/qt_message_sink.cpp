#include "ui/qt_message_sink.h"

#include <QMessageBox>
#include <QTimer>

namespace pendra::ui {

namespace {

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Centred on the window it belongs to where the window system placed that window: Qt's own
// mapping of a frameless window to the screen can miss where a window manager put it. Once
// shown, the box is centred again with the frame the window manager gave it.
void centreOn(QMessageBox& box, const QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    const QPoint centre = parent->window()->geometry().center();
    box.adjustSize();
    box.move(centre - box.rect().center());
    constexpr int kFramedMs = 100;
    QTimer::singleShot(kFramedMs, &box, [&box, centre] {
        box.move(centre -
                 QPoint(box.frameGeometry().width() / 2, box.frameGeometry().height() / 2));
    });
}

}  // namespace

Answer QtMessageSink::ask(const Message& message) {
    const QString caption = message.caption.isEmpty() ? defaultCaption_ : message.caption;
    QMessageBox box(boxIcon(message.icon), caption, message.text, boxButtons(message.buttons),
                    parent_);
    centreOn(box, parent_);
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            break;
    }
    return Answer::Ok;
}

}  // namespace pendra::ui

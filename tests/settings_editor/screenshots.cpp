// Renders the editor's three forms, filled with sample settings, into PNG files for the
// documentation: editor_screenshots <folder>. Runs on the offscreen platform.
#include "settings_editor/Context.h"
#include "settings_editor/gui/EditorStartForm.h"
#include "ui/recording_message_sink.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

// The form as a desktop shows it: its picture under a plain title bar with its caption.
QImage framed(QWidget& form) {
    // Grabbing first fixes the size of the picture: a 400×300 form gives a 402×331 image, with one
    // pixel of frame on the left, right and bottom and a 30-pixel bar on top.
    const QPixmap content = form.grab();
    const int bar = 30;
    QImage image(content.width() + 2, content.height() + bar + 1, QImage::Format_RGB32);
    // The fill stays visible only where nothing is painted over it, which leaves a one-pixel frame
    // around the bar and the content.
    image.fill(QColor(0x5a, 0x5a, 0x5a));
    QPainter painter(&image);
    // The bar covers rows 1 to 29 inside the frame, so the content drawn from row 30 joins it
    // without a gap.
    painter.fillRect(1, 1, image.width() - 2, bar - 1, QColor(0x2b, 0x4a, 0x7a));
    QFont font = QApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The caption rectangle starts 12 pixels from the left edge and ends 12 pixels before the
    // right edge, and it is centred vertically in the bar.
    painter.drawText(QRect(12, 1, image.width() - 24, bar - 1), Qt::AlignVCenter | Qt::AlignLeft,
                     form.windowTitle());
    painter.drawPixmap(1, bar, content);
    return image;
}

// QImage picks the file format from the name's extension, so every name passed here ends in .png.
// A failure prints the path and returns false, and main keeps going with the other pictures.
bool save(QWidget& form, const QString& folder, const char* name) {
    const QString file = QDir(folder).filePath(QString::fromLatin1(name));
    if (!framed(form).save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The start form with its "&Pendra" menu pulled down.
bool saveWithMenuOpen(QMainWindow& start, const QString& folder, const char* name) {
    // The loop does not stop at the first match, so among several "mnumain" menus the last one
    // whose "index" reads 0 wins. A menu without that property also reads as 0.
    QMenu* menu = nullptr;
    for (QMenu* candidate : start.findChildren<QMenu*>(QStringLiteral("mnumain"))) {
        if (candidate->property("index").toInt() == 0) {
            menu = candidate;
        }
    }
    // With no such menu no file is written, and main folds the false into its result.
    if (menu == nullptr) {
        return false;
    }
    // The title's geometry is in menu bar coordinates, so its bottom-left corner is mapped to the
    // window and then to the screen to place the popup under the title.
    const QRect title = start.menuBar()->actionGeometry(menu->menuAction());
    menu->popup(start.mapToGlobal(start.menuBar()->mapTo(&start, title.bottomLeft())));
    // The popup is a window of its own, so the window's grab leaves it out. The menu's own grab is
    // painted at the same spot, shifted by (1, 30) for the frame's left edge and the title bar.
    QImage image = framed(start);
    QPainter painter(&image);
    painter.drawPixmap(start.menuBar()->mapTo(&start, title.bottomLeft()) + QPoint(1, 30),
                       menu->grab());
    // Painting ends before the menu closes and before the image is saved.
    painter.end();
    // Hiding the menu keeps it from staying open over the forms opened afterwards.
    menu->hide();
    const QString file = QDir(folder).filePath(QString::fromLatin1(name));
    // Unlike save, a failure here returns false without printing anything.
    return image.save(file);
}

// main keeps no pointer to the forms that the menu actions open, so it finds them by object name
// among the top-level widgets. The first match is returned, or null when none matches.
QWidget* topLevel(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}

// The first action with this object name whose "index" property equals index is returned, or null
// when none matches. A missing property reads as 0.
QAction* menuEntry(QWidget& start, const char* name, int index) {
    for (QAction* action : start.findChildren<QAction*>(QString::fromLatin1(name))) {
        if (action->property("index").toInt() == index) {
            return action;
        }
    }
    return nullptr;
}

// Opening write-only replaces any earlier contents. If the file cannot be opened, nothing is
// written and nothing is reported.
void writeSample(const QString& path, const QByteArray& contents) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication reads QT_QPA_PLATFORM when it is constructed, so the variable must be set
    // before that line for the run to need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pendra_ini"));
    // The count is checked after QApplication is built because QApplication removes its own Qt
    // options from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor_screenshots <folder>\n");
        return 2;
    }
    // A relative folder is resolved against the working folder at start. mkpath creates any
    // missing levels, and if it cannot, the failure shows up later as save errors.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    // The temporary folder and both samples are deleted when main returns.
    QTemporaryDir work;
    const QString folder = work.path();
    // The Datev subfolder must exist before the second sample is written into it.
    QDir(folder).mkpath(QStringLiteral("Datev"));
    writeSample(QDir(folder).filePath(QStringLiteral("Pendra.ini")),
                "[Pendra_Path]\r\nPendra=/opt/Pendra/\r\nAnwendung=Pendra.mde\r\n"
                "Db=/opt/Pendra/Tabellen/\r\nDbName=Pendra_db.mdb\r\nErstaufruf=Ja\r\n"
                "[LABEL]\r\nFirma=Muster Handels GmbH\r\n"
                "[Datev]\r\ndatev_Path=/opt/Pendra/Datev/\r\nDatev=Ja\r\nWken=1\r\n"
                "[tmp_Path]\r\ntmp=/opt/Pendra/tmp\r\n[office]\r\nword=/opt/Office/Word\r\n"
                "[Vorlagen]\r\nPath=/opt/Pendra/Vorlagen\r\n"
                "fax=/opt/Pendra/Vorlagen/fax.doc\r\nbrief=/opt/Pendra/Vorlagen/brief.doc\r\n"
                "[Online]\r\nOnline=Ja\r\nProg=/opt/Banking/banking\r\n"
                "[EDI]\r\nRePath=/opt/Pendra/EDI\r\n");
    writeSample(QDir(folder).filePath(QStringLiteral("Datev/Damo32.ini")),
                "[Einstellungen]\r\nAusgabepfad=/srv/datev/ausgabe\r\n"
                "[Datev-Vorlauf]\r\nBerater=29098 ;Kanzlei Beispiel\r\nMandant=10042\r\n");

    // The sink records every message the forms would show. The run counts as successful only if it
    // stays empty.
    pendra::ui::RecordingMessageSink messages;
    // The callable captures folder by value and hands the temporary folder, where the samples lie,
    // to the form.
    pendra::settings_editor::EditorStartForm start({messages, [folder] { return folder; }});
    start.show();
    // Each save is called before the "&& ok", so every picture is attempted even after an earlier
    // one failed.
    bool ok = save(start, out, "editor-start.png");
    ok = saveWithMenuOpen(start, out, "editor-start-menu.png") && ok;

    QAction* edit = menuEntry(start, "mnuPnd", 1);
    QAction* datev = menuEntry(start, "mnuDatev", 0);
    if (edit == nullptr || datev == nullptr) {
        std::fprintf(stderr, "menu entries missing\n");
        return 1;
    }
    // trigger runs the action at once, so the form it opens can be looked up on the next line.
    edit->trigger();
    auto* pendraIni = topLevel(QStringLiteral("frmPendraIni"));
    if (pendraIni == nullptr) {
        std::fprintf(stderr, "frmPendraIni missing\n");
        return 1;
    }
    ok = save(*pendraIni, out, "editor-pendraini.png") && ok;

    // The DATEV form reads Damo32.ini from the sample's own DATEV folder.
    QFile::remove(QDir(folder).filePath(QStringLiteral("Pendra.ini")));
    // The new file holds only a [Datev] section naming the sample's Datev folder. For example, a
    // temporary folder /tmp/x gives "datev=/tmp/x/Datev".
    writeSample(QDir(folder).filePath(QStringLiteral("Pendra.ini")),
                "[Datev]\r\ndatev=" + QDir(folder).filePath(QStringLiteral("Datev")).toLocal8Bit() +
                    "\r\nWken=1\r\n");
    datev->trigger();
    auto* datevForm = topLevel(QStringLiteral("frmDatev"));
    if (datevForm == nullptr) {
        std::fprintf(stderr, "frmDatev missing\n");
        return 1;
    }
    ok = save(*datevForm, out, "editor-datev.png") && ok;
    // Recorded messages are printed so that a failing run shows why.
    for (const QString& text : messages.texts()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    // && binds tighter than ?:, so the exit code is 0 only when every picture was saved and no
    // message was recorded. A missing form returns 1 earlier, and wrong arguments return 2.
    return ok && messages.messages().empty() ? 0 : 1;
}

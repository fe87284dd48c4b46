// The setup as a user drives it under a window manager: the real program on the test's X
// server with openbox, moved, asked and walked with the mouse and keyboard through xdotool.
#include "support/demo_machine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using pendra::test::DemoMachine;
using pendra::test::ScopedEnv;

namespace {

QString x11(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& arguments) {
    return x11(QStringLiteral("xdotool"), arguments);
}

// Where the window system shows the window, its frame left out.
QRect geometryOf(const QString& window) {
    const QString info = x11(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto number = [&info](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label));
        return at < 0 ? -1
                      : info.mid(at + qsizetype(qstrlen(label)))
                            .section(u'\n', 0, 0)
                            .trimmed()
                            .toInt();
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
            number("Height:")};
}

// The window with this name, once it is shown.
std::optional<QString> waitForWindow(const QString& name) {
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QLatin1Char('^') + name + u'$'});
        if (!found.isEmpty()) {
            return found.section(u'\n', 0, 0);
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

// Moves to the point first and rests there, as a hand does, then clicks.
void click(const QRect& frame, int x, int y, const char* button = "1") {
    // No --sync: it would wait for ever when the pointer is already there.
    xdotool({QStringLiteral("mousemove"), QString::number(frame.x() + x),
             QString::number(frame.y() + y)});
    QThread::msleep(300);
    xdotool({QStringLiteral("click"), QLatin1String(button)});
    QThread::msleep(300);
}

// A window manager and the setup on the test's display, ended with the test.
class SetupUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        windowManager_.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager_.waitForStarted());
        // Managing once it has named itself on the root window.
        const QDeadlineTimer managing(10000);
        while (!managing.hasExpired() &&
               !x11(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"))) {
            QThread::msleep(100);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), machine_.tmpFolder());
        setup_.setProcessEnvironment(environment);
        setup_.start(QStringLiteral(PENDRA_MEDIUM_DIR "/setup"), {});
        const auto frame = waitForWindow(QStringLiteral("PENDRA Setup"));
        ASSERT_TRUE(frame.has_value());
        frame_ = *frame;
        // Managed once the window manager has said what frame it gave the window.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() &&
               !x11(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), frame_, QStringLiteral("_NET_FRAME_EXTENTS")})
                    .contains(u'=')) {
            QThread::msleep(100);
        }
        // Settled once it stands still: the window manager places it, then Qt centres it.
        QRect last;
        while (!deadline.hasExpired() && geometryOf(frame_) != last) {
            last = geometryOf(frame_);
            QThread::msleep(400);
        }
    }
    void TearDown() override {
        for (QProcess* process : {&setup_, &windowManager_}) {
            process->kill();
            process->waitForFinished();
        }
    }

    DemoMachine machine_;
    QProcess windowManager_;
    QProcess setup_;
    QString frame_;
};

constexpr int kHeaderY = 30;
constexpr QPoint kNext{506, 379};         // "Weiter >>"
constexpr QPoint kFirstFolder{282, 101};  // the tree's first row on the folder page

}  // namespace

TEST_F(SetupUnderWindowManager, TheFrameGoesWhereDraggedAndItsQuestionIsCentredOnIt) {
    const QRect before = geometryOf(frame_);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QString::number(before.x() + 150), QString::number(before.y() + kHeaderY),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (const char* step : {"100 80", "50 40"}) {
        QThread::msleep(200);
        xdotool(QStringList{QStringLiteral("mousemove_relative"), QStringLiteral("--sync")} +
                QString::fromLatin1(step).split(u' '));
    }
    QThread::msleep(200);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(500);
    const QRect after = geometryOf(frame_);
    EXPECT_EQ(after.topLeft() - before.topLeft(), QPoint(150, 120));

    xdotool({QStringLiteral("key"), QStringLiteral("--window"), frame_, QStringLiteral("Escape")});
    const auto question = waitForWindow(QStringLiteral("Abbrechen\\?"));
    ASSERT_TRUE(question.has_value());
    QThread::msleep(500);
    EXPECT_TRUE(x11(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), *question, QStringLiteral("WM_TRANSIENT_FOR")})
                    .endsWith(QStringLiteral("0x%1").arg(frame_.toULongLong(), 0, 16)));
    const QStringList extents = x11(QStringLiteral("xprop"), {QStringLiteral("-id"), *question,
                                                              QStringLiteral("_NET_FRAME_EXTENTS")})
                                    .section(u'=', 1)
                                    .split(u',');
    ASSERT_EQ(extents.size(), 4);
    const QRect box = geometryOf(*question).adjusted(-extents[0].toInt(), -extents[2].toInt(),
                                                     extents[1].toInt(), extents[3].toInt());
    const QPoint off = box.center() - after.center();
    EXPECT_LE(off.manhattanLength(), 3) << off.x() << "," << off.y();
}

TEST_F(SetupUnderWindowManager, TheContextMenuOpensAtTheMouse) {
    const QRect frame = geometryOf(frame_);
    click(frame, kNext.x(), kNext.y());  // complete installation: the folder page
    QThread::msleep(1500);
    const QStringList before = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("setup")})
                                   .split(u'\n');
    click(frame, kFirstFolder.x(), kFirstFolder.y(), "3");
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--sync"), QStringLiteral("2"),
             QStringLiteral("2")});
    QThread::msleep(500);
    QStringList menus = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--class"), QStringLiteral("setup")})
                            .split(u'\n');
    for (const QString& known : before) {
        menus.removeAll(known);
    }
    ASSERT_EQ(menus.size(), 1) << "the context menu";
    const QPoint mouse(frame.x() + kFirstFolder.x() + 2, frame.y() + kFirstFolder.y() + 2);
    const QPoint off = geometryOf(menus.first()).topLeft() - mouse;
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

TEST_F(SetupUnderWindowManager, TheFolderTypedIsTheFolderInstalled) {
    const QRect frame = geometryOf(frame_);
    click(frame, kNext.x(), kNext.y());  // complete installation: the folder page
    QThread::msleep(1500);
    // The proposed folder's label is open: renamed, and "Weiter >>" clicked without Enter.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("Mandant1")});
    click(frame, kNext.x(), kNext.y());
    const QString settings = machine_.path(QStringLiteral("Programme/Mandant1/Pendra.ini"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !QFileInfo::exists(settings)) {
        QThread::msleep(200);
    }
    EXPECT_TRUE(QFileInfo::exists(settings))
        << QDir(machine_.path(QStringLiteral("Programme"))).entryList().join(u' ').toStdString();
}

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

#include <functional>
#include <utility>

namespace {

// Runs one of the X tools with the words of `command`, `%1` in them replaced by `window`.
QString x11(const QString& command, const QString& window = {}) {
    QStringList words = command.split(u' ');
    words.replaceInStrings(QStringLiteral("%1"), window);
    QProcess process;
    process.start(words.takeFirst(), words);
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

// Where the window system shows the window, its frame left out.
QRect geometryOf(const QString& window) {
    const QString info = x11(QStringLiteral("xwininfo -id %1"), window);
    const auto number = [&info](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label)) + qsizetype(qstrlen(label));
        return info.mid(at).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {number("upper-left X:"), number("upper-left Y:"), number("Width:"), number("Height:")};
}

QString windowNamed(const QString& name) {
    QString found;
    waitUntil([&] {
        found = x11(QStringLiteral("xdotool search --onlyvisible --name ^%1$"), name)
                    .section(u'\n', 0, 0);
        return !found.isEmpty();
    });
    return found;
}

// Moves to the point and rests there, as a hand does, then clicks. No --sync: it would wait
// for ever when the pointer is there already.
void click(const QRect& frame, QPoint at, int button = 1) {
    at += frame.topLeft();
    x11(QStringLiteral("xdotool mousemove %1 %2").arg(at.x()).arg(at.y()));
    QThread::msleep(300);
    x11(QStringLiteral("xdotool click %1").arg(button));
    QThread::msleep(300);
}

constexpr QPoint kHeader{150, 30};
constexpr QPoint kNext{506, 379};         // "Weiter >>"
constexpr QPoint kFirstFolder{282, 101};  // the tree's first row on the folder page

// A window manager and the setup on the test's display, ended with the test.
class SetupUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        windowManager_.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(waitUntil([] {
            return x11(QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK")).contains(u'#');
        }));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), machine_.tmpFolder());
        setup_.setProcessEnvironment(environment);
        setup_.start(QStringLiteral(PENDRA_MEDIUM_DIR "/setup"), {});
        frame_ = windowNamed(QStringLiteral("PENDRA Setup"));
        ASSERT_FALSE(frame_.isEmpty());
        // Settled once managed and standing still: the window manager places it, Qt centres it.
        QRect last;
        ASSERT_TRUE(waitUntil([&] {
            const QRect now = geometryOf(frame_);
            QThread::msleep(300);
            return x11(QStringLiteral("xprop -id %1 _NET_FRAME_EXTENTS"), frame_).contains(u'=') &&
                   std::exchange(last, now) == now;
        }));
    }
    void TearDown() override {
        for (QProcess* process : {&setup_, &windowManager_}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Opens the folder page of a complete installation.
    QRect toFolderPage() const {
        const QRect frame = geometryOf(frame_);
        click(frame, kNext);
        QThread::msleep(1500);
        return frame;
    }

    pendra::test::DemoMachine machine_;
    QProcess windowManager_;
    QProcess setup_;
    QString frame_;
};

}  // namespace

TEST_F(SetupUnderWindowManager, TheFrameGoesWhereDraggedAndItsQuestionIsCentredOnIt) {
    const QRect before = geometryOf(frame_);
    const QPoint grip = before.topLeft() + kHeader;
    x11(QStringLiteral("xdotool mousemove --sync %1 %2 mousedown 1").arg(grip.x()).arg(grip.y()));
    for (const char* step : {"100 80", "50 40"}) {
        QThread::msleep(200);
        x11(QStringLiteral("xdotool mousemove_relative --sync ") + QLatin1String(step));
    }
    QThread::msleep(200);
    x11(QStringLiteral("xdotool mouseup 1"));
    QThread::msleep(500);
    const QRect after = geometryOf(frame_);
    EXPECT_EQ(after.topLeft() - before.topLeft(), QPoint(150, 120));

    x11(QStringLiteral("xdotool key --window %1 Escape"), frame_);
    const QString question = windowNamed(QStringLiteral("Abbrechen\\?"));
    ASSERT_FALSE(question.isEmpty());
    QThread::msleep(500);
    EXPECT_TRUE(x11(QStringLiteral("xprop -id %1 WM_TRANSIENT_FOR"), question)
                    .endsWith(QStringLiteral("0x%1").arg(frame_.toULongLong(), 0, 16)));
    const QStringList extents = x11(QStringLiteral("xprop -id %1 _NET_FRAME_EXTENTS"), question)
                                    .section(u'=', 1)
                                    .split(u',');
    ASSERT_EQ(extents.size(), 4);
    const QRect box = geometryOf(question).adjusted(-extents[0].toInt(), -extents[2].toInt(),
                                                    extents[1].toInt(), extents[3].toInt());
    const QPoint off = box.center() - after.center();
    EXPECT_LE(off.manhattanLength(), 3) << off.x() << "," << off.y();
}

TEST_F(SetupUnderWindowManager, TheContextMenuOpensAtTheMouse) {
    const QRect frame = toFolderPage();
    const QString search = QStringLiteral("xdotool search --onlyvisible --class setup");
    const QStringList before = x11(search).split(u'\n');
    click(frame, kFirstFolder, 3);
    x11(QStringLiteral("xdotool mousemove_relative --sync 2 2"));
    // A loaded machine maps the menu late: it is looked for until it is there.
    QStringList menus;
    const QDeadlineTimer patience(10000);
    do {
        QThread::msleep(100);
        menus = x11(search).split(u'\n');
        for (const QString& known : before) {
            menus.removeAll(known);
        }
    } while (menus.isEmpty() && !patience.hasExpired());
    ASSERT_EQ(menus.size(), 1) << "the context menu";
    const QPoint off =
        geometryOf(menus.first()).topLeft() - (frame.topLeft() + kFirstFolder + QPoint(2, 2));
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    x11(QStringLiteral("xdotool key Escape"));
}

TEST_F(SetupUnderWindowManager, TheFolderTypedIsTheFolderInstalled) {
    const QRect frame = toFolderPage();
    // The proposed folder's label is open: renamed, and "Weiter >>" clicked without Enter.
    x11(QStringLiteral("xdotool key ctrl+a"));
    x11(QStringLiteral("xdotool type Mandant1"));
    click(frame, kNext);
    const QString settings = machine_.path(QStringLiteral("Programme/Mandant1/Pendra.ini"));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(settings); }))
        << QDir(machine_.path(QStringLiteral("Programme"))).entryList().join(u' ').toStdString();
}

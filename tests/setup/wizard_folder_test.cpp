/*
 * Tests the setup wizard's folder page against a program-files folder in a temporary box that
 * holds "Alt" and "Zubehör/Teil". The fixture creates those folders and points WizardMachine at
 * them. It then snapshots everything below the box, shows and activates the page, and only then
 * calls opened(). Its destructor snapshots the box again, so any test that leaves a folder on disk
 * fails. Helpers find the tree and the path field by object name, open the context menu by
 * emitting its signal, and type into the inline label editor. Each test then checks the current
 * item, the shown path, createdFolders() and the context's installation directory.
 */
#include "platform/paths.h"
#include "setup/gui/FolderPage.h"
#include "setup/wizard_test_support.h"
#include "ui/recording_message_sink.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace pendra;
using test::RecordingView;
using test::WizardMachine;

namespace {

// Collects every entry below folder, hidden ones and those in subfolders included, as full paths.
QStringList everythingBelow(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << it.next();
    }
    // QDirIterator gives no fixed order, so sorting lets the destructor's comparison with before_
    // depend only on which entries exist.
    entries.sort();
    return entries;
}

// The folder page over a program-files folder that holds "Alt" and "Zubehör".
class FolderPageTest : public ::testing::Test {
protected:
    // The folders are created and the program-files folder is set before before_ is taken, so they
    // count as the starting state. opened() runs last, after activation and the timer start, so
    // sinceOpened_ never counts less time than the page has been open.
    FolderPageTest() {
        QDir().mkpath(below("Alt"));
        QDir().mkpath(below("Zubehör/Teil"));
        WizardMachine::setProgramFiles(programFiles_ + QLatin1Char('/'));
        before_ = everythingBelow(machine_.box().path());
        page_.show();
        // Focus moves only in an active window, and focus is what closed labels too early.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page_));
        sinceOpened_.start();
        page_.opened();
    }
    // The destructor body runs before any member is destroyed, so machine_'s box still exists for
    // this second snapshot. A test fails here if the page wrote any folder to disk.
    ~FolderPageTest() override {
        EXPECT_EQ(everythingBelow(machine_.box().path()), before_) << "the disk changed";
    }

    // A folder below the program-files folder as the page spells it; "/" separates the levels
    // given here.
    QString below(const char* relative) const {
        // For example, below("Pendra/") is programFiles_ + "/Pendra/" in native spelling with its
        // trailing separator, which is how shown() spells folders. below("") is the program-files
        // folder itself with a trailing separator.
        return platform::nativePath(programFiles_ + QLatin1Char('/') + QString::fromUtf8(relative));
    }

    QTreeWidget* tree() { return page_.findChild<QTreeWidget*>(QStringLiteral("id1000")); }
    QString shown() { return page_.findChild<QLineEdit*>(QStringLiteral("id1001"))->text(); }
    QTreeWidgetItem* current() { return tree()->currentItem(); }
    // Searches the whole tree for an exact text. With no match it records a non-fatal failure and
    // returns the top-level item instead of null, so the test can go on without crashing.
    QTreeWidgetItem* item(const QString& name) {
        const QList<QTreeWidgetItem*> found =
            tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            ADD_FAILURE() << "no folder " << name.toStdString();
            return tree()->topLevelItem(0);
        }
        return found.first();
    }
    // Chooses "Neuer Ordner" from the context menu over the item.
    void newFolderBelow(QTreeWidgetItem* parent) {
        QMenu* menu = nullptr;
        // The popup is passed out open so its first action can be triggered here. Test 221 shows
        // that the first action is "Neuer Ordner".
        menuFor(parent, &menu);
        menu->actions().first()->trigger();
        menu->close();
        // Closing and flushing deferred deletions removes a popup that is scheduled for deletion,
        // so the next lookup of "folderMenu" by name finds a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList childNames(QTreeWidgetItem* item) {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i) {
            names << item->child(i)->text(0);
        }
        return names;
    }

    // Types into the open label editor and confirms it with Enter. The view commits the text
    // after the key, and the page judges it after that.
    void typeLabel(const QString& text) {
        // QPointer turns null when the view destroys the editor after committing, which is the
        // condition the wait below polls for, up to 5000 ms.
        const QPointer<QLineEdit> editor = tree()->viewport()->findChild<QLineEdit*>();
        // ASSERT_NE in a void helper returns only from typeLabel, so the calling test carries on
        // after this failure.
        ASSERT_NE(editor, nullptr) << "no label edit open";
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&editor] { return editor.isNull(); }, 5000));
        // Flushing posted events lets work the page queued after the commit finish before the
        // caller checks the tree.
        QCoreApplication::sendPostedEvents();
    }

    // The entries of the context menu over an item.
    QStringList menuFor(QTreeWidgetItem* item, QMenu** menu = nullptr) {
        // The signal is emitted directly instead of simulating a right click, at the centre of the
        // item's row in viewport coordinates. The page is then looked up for a child QMenu named
        // "folderMenu".
        emit tree()->customContextMenuRequested(tree()->visualItemRect(item).center());
        auto* popup = page_.findChild<QMenu*>(QStringLiteral("folderMenu"));
        QStringList texts;
        for (const QAction* action : popup->actions()) {
            texts << action->text();
        }
        // With an out-parameter the caller closes the popup. Otherwise it is closed and its
        // deletion flushed here, so repeated calls never find a stale menu.
        if (menu != nullptr) {
            *menu = popup;
        } else {
            popup->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return texts;
    }

    // Members initialise in declaration order. machine_ must precede programFiles_, which reads
    // its box, and messages_, context_ and view_ must precede page_, which takes all three. page_
    // is destroyed first.
    WizardMachine machine_;
    const QString programFiles_ = machine_.box().path(QStringLiteral("Programme"));
    QStringList before_;
    QElapsedTimer sinceOpened_;
    ui::RecordingMessageSink messages_;
    // The context starts with "/alt/" as its installation directory, which test 140 expects to
    // stay until Weiter is enabled.
    setup::SetupContext context_{messages_, machine_.medium(), QStringLiteral("/alt/")};
    RecordingView view_;
    setup::FolderPage page_{context_, view_, nullptr};
};

}  // namespace

// With no Pendra folder on disk, opened() proposes "Pendra" as the first child of the
// program-files folder, before "Alt" and "Zubehör". It makes that folder current, lists it in
// createdFolders() and opens its label editor. processEvents lets the editor appear before it is
// looked up.
TEST_F(FolderPageTest, ProposesTheMissingPendraFolderAsANewFolderWithItsLabelOpen) {
    EXPECT_EQ(current()->text(0), QStringLiteral("Pendra"));
    EXPECT_EQ(shown(), below("Pendra/"));
    EXPECT_EQ(page_.createdFolders(), QStringList{below("Pendra")});
    QCoreApplication::processEvents();
    const auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    EXPECT_TRUE(editor != nullptr && editor->isVisible());
    EXPECT_EQ(
        childNames(current()->parent()),
        (QStringList{QStringLiteral("Pendra"), QStringLiteral("Alt"), QStringLiteral("Zubehör")}));
}

TEST_F(FolderPageTest, WeiterIsEnabledAfterOneSecondAndTakesTheShownFolder) {
    // Polls every 5 ms for up to 3000 ms. While Weiter is still disabled, the context must keep
    // "/alt/".
    while (!view_.nextEnabled.value_or(false) && sinceOpened_.elapsed() < 3000) {
        EXPECT_EQ(context_.installationDirectory, QStringLiteral("/alt/"));
        QTest::qWait(5);
    }
    EXPECT_TRUE(view_.nextEnabled.value_or(false));
    // Once Weiter is enabled, at least 1000 ms have passed since opened(), and the shown folder
    // has been written into the context.
    EXPECT_GE(sinceOpened_.elapsed(), 1000);
    EXPECT_EQ(context_.installationDirectory, below("Pendra/"));
}

TEST_F(FolderPageTest, WeiterEndsARunningLabelEditAndTakesTheFolderItNames) {
    newFolderBelow(item(QStringLiteral("Alt")));
    tree()->viewport()->findChild<QLineEdit*>()->setText(QStringLiteral("Mandant1"));
    // The editor still holds the uncommitted "Mandant1" when leave() runs. The installation
    // directory proves that leave() commits the edit before it takes the path.
    page_.leave();
    EXPECT_EQ(context_.installationDirectory, below("Alt/Mandant1/"));
}

TEST_F(FolderPageTest, ThePathFollowsTheKeyboard) {
    typeLabel(QStringLiteral("Pendra"));
    // After the proposed folder is confirmed as Pendra, Down twice goes Pendra → Alt → Zubehör and
    // Up goes back to Alt. Z jumps by first letter to Zubehör, and Left on that collapsed folder
    // goes to its parent, the program-files folder.
    for (const auto& [key, path] : {std::pair{Qt::Key_Down, "Alt/"},
                                    {Qt::Key_Down, "Zubehör/"},
                                    {Qt::Key_Up, "Alt/"},
                                    {Qt::Key_Z, "Zubehör/"},
                                    {Qt::Key_Left, ""}}) {
        QTest::keyClick(tree(), key);
        EXPECT_EQ(shown(), below(path)) << path;
    }
}

TEST_F(FolderPageTest, AClickMakesTheFolderUnderTheMouseCurrentOrNone) {
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    // With the root collapsed, a point 30 px above the bottom of the tree hits no row, so the
    // click leaves nothing current and an empty path.
    tree()->collapseItem(root);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, {5, tree()->height() - 30});
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(shown(), QString());
    const QRect row = tree()->visualItemRect(root);
    // The second click lands 5 px left of the root row's rectangle and still makes the root
    // current.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, {row.left() - 5, row.center().y()});
    // The first drive: "/" here, "C:\" on Windows.
    EXPECT_EQ(shown(), platform::withTrailingSeparator(platform::fixedDrives().first()));
}

TEST_F(FolderPageTest, ANameWithATrailingBlankIsTakenWithoutIt) {
    // The trailing blank is stripped everywhere: in the item's text, the shown path and
    // createdFolders().
    typeLabel(QStringLiteral("Pendra 2 "));
    EXPECT_EQ(current()->text(0), QStringLiteral("Pendra 2"));
    EXPECT_EQ(shown(), below("Pendra 2/"));
    EXPECT_EQ(page_.createdFolders(), QStringList{below("Pendra 2")});
}

TEST_F(FolderPageTest, RefusedNamesRemoveTheNewFolder) {
    typeLabel(QStringLiteral("Neu"));
    QTreeWidgetItem* folder = item(QStringLiteral("Programme"));
    // After the proposed folder is named "Neu", each name is tried on a new folder under
    // Programme. The names are an existing sibling, Neu again, only blanks, a separator, a '?',
    // ".", and ".. ", which becomes ".." once the trailing blank is stripped. Each refusal removes
    // the new item, makes the parent current again and leaves createdFolders() at Neu alone.
    for (const QString& name : {QStringLiteral("Alt"), QStringLiteral("Neu"), QStringLiteral("   "),
                                QStringLiteral("a/b"), QStringLiteral("was?"), QStringLiteral("."),
                                QStringLiteral(".. ")}) {
        newFolderBelow(folder);
        typeLabel(name);
        EXPECT_EQ(current(), folder) << name.toStdString();
        EXPECT_EQ(childNames(folder), (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu"),
                                                   QStringLiteral("Zubehör")}));
        EXPECT_EQ(page_.createdFolders(), QStringList{below("Neu")});
    }
}

TEST_F(FolderPageTest, ConfirmingNeuerOrdnerUnchangedRemovesItButANamedFolderStays) {
    typeLabel(QStringLiteral("Neu"));
    QTreeWidgetItem* neu = current();
    // A new folder starts with the name "Neuer Ordner" and is listed first in createdFolders().
    newFolderBelow(neu);
    EXPECT_EQ(current()->text(0), QStringLiteral("Neuer Ordner"));
    EXPECT_EQ(page_.createdFolders().first(), below("Neu/Neuer Ordner"));
    // Confirming the default name unchanged removes the folder and returns to Neu with no
    // children.
    typeLabel(QStringLiteral("Neuer Ordner"));
    EXPECT_EQ(current(), neu);
    EXPECT_EQ(neu->childCount(), 0);
    EXPECT_EQ(shown(), below("Neu/"));

    // Renaming Neu to its own name keeps it: a name that matches only the folder itself is not
    // treated as a duplicate.
    tree()->editItem(neu);
    typeLabel(QStringLiteral("Neu"));
    EXPECT_EQ(current(), neu);
    EXPECT_EQ(page_.createdFolders(), QStringList{below("Neu")});
    EXPECT_EQ(shown(), below("Neu/"));
}

TEST_F(FolderPageTest, FoldersOnDiskOfferOnlyNeuerOrdner) {
    // A folder present on disk offers only the first entry, while the proposed Pendra folder also
    // offers rename and delete. Opening the menu over Alt also makes Alt current, as the shown
    // path confirms.
    EXPECT_EQ(menuFor(item(QStringLiteral("Alt"))), QStringList{QStringLiteral("Neuer Ordner")});
    EXPECT_EQ(shown(), below("Alt/"));
    EXPECT_EQ(menuFor(item(QStringLiteral("Pendra"))),
              (QStringList{QStringLiteral("Neuer Ordner"), QStringLiteral("Umbenennen"),
                           QStringLiteral("Ordner löschen")}));
}

TEST_F(FolderPageTest, FoldersAreListedWhenTheyOpenAndTheWheelRemovesAnEditedFolder) {
    QTreeWidgetItem* zubehoer = item(QStringLiteral("Zubehör"));
    // Zubehör shows an expand indicator while it has no children yet; expanding it reads "Teil"
    // from disk.
    EXPECT_TRUE(zubehoer->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(zubehoer->childCount(), 0);  // listed only when it opens
    tree()->expandItem(zubehoer);
    EXPECT_EQ(childNames(zubehoer), QStringList{QStringLiteral("Teil")});

    // A single upward notch of 120 units over the viewport, sent while the Pendra folder proposed
    // at opening is still being edited. qWait gives the page 50 ms to react.
    QWheelEvent wheel(QPointF(5, 5), tree()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree()->viewport(), &wheel);
    QTest::qWait(50);
    // The proposed folder is gone: Programme is current, createdFolders() is empty, and the path
    // is the program-files folder.
    EXPECT_EQ(current()->text(0), QStringLiteral("Programme"));
    EXPECT_TRUE(page_.createdFolders().isEmpty());
    EXPECT_EQ(shown(), below(""));
}

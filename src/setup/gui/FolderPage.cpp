#include "setup/gui/FolderPage.h"

#include "platform/paths.h"
#include "setup/gui/FolderLabelDelegate.h"
#include "setup/wizard/folder_choice.h"
#include "ui_SetupFolderPage.h"

#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace pendra::setup {

namespace {

// Item images: collapsed and new folders, expanded folders, the drive.
enum Image { kClosed = 0, kOpen = 1, kDrive = 2 };

constexpr int kListedRole = Qt::UserRole;
const QString kNewFolder = QStringLiteral("Neuer Ordner");

// A drive's path is its name without trailing separators ("C:", and nothing for "/"); a
// folder's path is its parent's path, the separator and its name.
QString itemPath(const QTreeWidgetItem* item) {
    if (item == nullptr) {
        return {};
    }
    if (item->parent() == nullptr) {
        return platform::withoutTrailingSeparators(item->text(0));
    }
    return itemPath(item->parent()) + platform::folderSeparator() + item->text(0);
}

// The folder an item stands for, with its trailing separator: "/", "C:\", "/opt/".
QString itemFolder(const QTreeWidgetItem* item) {
    return itemPath(item) + platform::folderSeparator();
}

bool hasSubdirectories(const QString& folder) {
    return QDirIterator(folder, QDir::Dirs | QDir::NoDotAndDotDot).hasNext();
}

void markChildren(QTreeWidgetItem* item, bool hasChildren) {
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& name) {
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name) {
            return parent->child(i);
        }
    }
    return nullptr;
}

}  // namespace

FolderPage::FolderPage(SetupContext& context, WizardView& view, QWidget* parent)
    : WizardPage(parent),
      ui_(std::make_unique<Ui::SetupFolderPage>()),
      context_(context),
      view_(view),
      labels_(new FolderLabelDelegate(this)) {
    ui_->setupUi(this);
    QTreeWidget* tree = ui_->id1000;
    tree->setItemDelegate(labels_);
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    // A coarse timer may fire early, and "Weiter >>" must not come before the second is up.
    enableTimer_.setTimerType(Qt::PreciseTimer);
    enableTimer_.setSingleShot(true);
    enableTimer_.setInterval(1000);
    connect(&enableTimer_, &QTimer::timeout, this, [this] {
        view_.enableNext(true);
        context_.installationDirectory = ui_->id1001->text();
    });
    connect(tree, &QTreeWidget::itemExpanded, this, &FolderPage::expanded);
    connect(tree, &QTreeWidget::itemCollapsed, this, &FolderPage::updateImage);
    // Mouse, arrow keys, Home, End and typing alike: the path box follows the current folder.
    connect(tree, &QTreeWidget::currentItemChanged, this, &FolderPage::showPath);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &FolderPage::openMenu);
    connect(labels_, &FolderLabelDelegate::labelEdited, this, &FolderPage::labelEdited,
            Qt::QueuedConnection);
}

FolderPage::~FolderPage() = default;

void FolderPage::opened() {
    enableTimer_.start();
    for (const QString& name : platform::fixedDrives()) {
        auto* drive = new QTreeWidgetItem(ui_->id1000, {name});
        markChildren(drive, hasSubdirectories(itemFolder(drive)));
        updateImage(drive);
    }
    // Before the proposed folder's label opens: the focus taken from it would close it.
    ui_->id1000->setFocus();
    selectPath(proposedInstallationFolder());
}

void FolderPage::leave() {
    // A label still being edited counts as confirmed, as Enter would; its outcome is judged
    // before the path is taken.
    if (labels_->editor() != nullptr) {
        labels_->confirm();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    context_.installationDirectory = ui_->id1001->text();
}

void FolderPage::listDirectories(QTreeWidgetItem* item) {
    const QString folder = itemFolder(item);
    const QDir dir(folder);
    if (item->data(0, kListedRole).toBool() || !dir.exists()) {
        return;
    }
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* child = new QTreeWidgetItem(item, {name});
        markChildren(child, hasSubdirectories(folder + name));
        updateImage(child);
    }
    item->sortChildren(0, Qt::AscendingOrder);
    item->setData(0, kListedRole, true);
    suppressListing_ = true;
    item->setExpanded(true);
}

// The proposed folder as far as it exists, the rest as new folders below it.
void FolderPage::selectPath(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    QTreeWidgetItem* drive = driveOf(path);
    if (drive == nullptr) {
        return;
    }
    makeCurrent(drive);
    listDirectories(drive);
    const QStringList names = platform::folderLevels(path.mid(itemFolder(drive).size()));
    qsizetype found = 0;
    for (; found < names.size(); ++found) {
        QTreeWidgetItem* child = childNamed(ui_->id1000->currentItem(), names[found]);
        if (child == nullptr) {
            break;
        }
        makeCurrent(child);
        listDirectories(child);
        updateImage(child);
    }
    for (qsizetype i = found; i < names.size(); ++i) {
        // Only the deepest label stays open: opening one edit ends the one before.
        createFolder(names[i], i == names.size() - 1);
    }
}

// The drive the path begins at; none when the tree shows no such drive.
QTreeWidgetItem* FolderPage::driveOf(const QString& path) const {
    for (int i = 0; i < ui_->id1000->topLevelItemCount(); ++i) {
        QTreeWidgetItem* drive = ui_->id1000->topLevelItem(i);
        if (path.startsWith(itemFolder(drive))) {
            return drive;
        }
    }
    return nullptr;
}

void FolderPage::makeCurrent(QTreeWidgetItem* item) {
    ui_->id1000->setCurrentItem(item);
    showPath();
}

void FolderPage::showPath() {
    const QTreeWidgetItem* item = ui_->id1000->currentItem();
    ui_->id1001->setText(item != nullptr ? itemFolder(item) : QString());
}

void FolderPage::updateImage(QTreeWidgetItem* item) const {
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon,
                                            QStyle::SP_DriveHDIcon};
    Image image = kClosed;
    if (item->parent() == nullptr) {
        image = kDrive;
    } else if (item->isExpanded() && item->childCount() > 0) {
        image = kOpen;
    }
    item->setIcon(0, style()->standardIcon(icons[image]));
}

void FolderPage::expanded(QTreeWidgetItem* item) {
    updateImage(item);
    if (!suppressListing_) {
        listDirectories(item);
    }
    suppressListing_ = false;
}

void FolderPage::openMenu(const QPoint& position) {
    QTreeWidgetItem* item = ui_->id1000->itemAt(position);
    if (item == nullptr) {
        return;
    }
    makeCurrent(item);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("folderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(kNewFolder, this, &FolderPage::newFolder);
    if (created_.contains(itemPath(item))) {
        menu->addAction(QStringLiteral("Umbenennen"), this, &FolderPage::renameFolder);
        menu->addAction(QStringLiteral("Ordner löschen"), this, &FolderPage::removeFolder);
    }
    // Where the mouse is, as the window system tells: the frame's own idea of where it stands
    // may lag behind a window manager's.
    menu->popup(QCursor::pos());
}

void FolderPage::newFolder() {
    createFolder(kNewFolder, true);
}

void FolderPage::createFolder(const QString& name, bool editLabel) {
    QTreeWidgetItem* parent = ui_->id1000->currentItem();
    markChildren(parent, true);
    listDirectories(parent);
    auto* item = new QTreeWidgetItem({name});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    parent->insertChild(0, item);
    updateImage(item);
    parent->setExpanded(true);
    // An older folder of the same name is taken over, as the tree finds the first of them.
    makeCurrent(childNamed(parent, name));
    created_.prepend(itemPath(ui_->id1000->currentItem()));
    if (editLabel) {
        ui_->id1000->editItem(ui_->id1000->currentItem());
    }
}

void FolderPage::renameFolder() {
    ui_->id1000->editItem(ui_->id1000->currentItem());
}

// The edited folder becomes current again, also when a click elsewhere ended the edit.
void FolderPage::labelEdited(const QString& text, const QPersistentModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    ui_->id1000->setCurrentIndex(index);
    QTreeWidgetItem* item = ui_->id1000->currentItem();
    showPath();
    if (text == item->text(0) && text != kNewFolder) {
        // A named folder confirmed as it is stays: removing it would make its parent the
        // installation folder, which the uninstall later deletes with everything in it.
        return;
    }
    created_.removeOne(itemPath(item));
    QTreeWidgetItem* parent = item->parent();
    QStringList names;
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        names << parent->child(i)->text(0);
    }
    const std::optional<QString> name = acceptedFolderName(text, parent != nullptr, names);
    if (!name) {
        removeFolder();
        return;
    }
    item->setText(0, *name);
    created_.prepend(itemPath(item));
    keepOnlyFirstOfEqualChildren(parent);
    parent->sortChildren(0, Qt::AscendingOrder);
    makeCurrent(item);
    updateImage(item);
}

void FolderPage::keepOnlyFirstOfEqualChildren(QTreeWidgetItem* parent) {
    const QString first = parent->child(0)->text(0);
    for (int i = parent->childCount() - 1; i > 0; --i) {
        if (parent->child(i)->text(0) == first) {
            created_.removeOne(itemPath(parent->child(i)));
            std::unique_ptr<QTreeWidgetItem>(parent->takeChild(i));
        }
    }
}

// Deletes the current item; its parent becomes current and learns from the disk whether it
// has folders below it.
void FolderPage::removeFolder() {
    QTreeWidgetItem* item = ui_->id1000->currentItem();
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr) {
        return;
    }
    created_.removeOne(itemPath(item));
    std::unique_ptr<QTreeWidgetItem>(parent->takeChild(parent->indexOfChild(item)));
    makeCurrent(parent);
    updateImage(parent);
    markChildren(parent, hasSubdirectories(itemFolder(parent)));
}

bool FolderPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->id1000->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The folder under the mouse, even at its expand arrow; none over empty space.
        suppressListing_ = false;
        makeCurrent(ui_->id1000->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    }
    if (event->type() == QEvent::Wheel && labels_->editor() != nullptr) {
        labels_->confirm();
        // After the edit has ended; a folder the edit already removed is not followed by its
        // parent.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (created_.contains(itemPath(ui_->id1000->currentItem()))) {
                    removeFolder();
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    return WizardPage::eventFilter(watched, event);
}

}  // namespace pendra::setup

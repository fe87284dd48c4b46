/*
 * Runs the setup's window, a frameless dialog that owns the Wizard and passes itself to it as the
 * view. It shows one WizardPage at a time inside the placeholder id1004. Button id1005 first lets
 * the current page hand over through leave() and then calls the wizard's next(). id2 goes through
 * reject(), which holds the page while the user is asked whether to cancel. Mouse events on the
 * header are filtered so that dragging it moves the frame.
 */
#include "setup/gui/Frame.h"

#include "setup/gui/ChoicePage.h"
#include "setup/gui/ComponentPage.h"
#include "setup/gui/FinishPage.h"
#include "setup/gui/FolderPage.h"
#include "setup/gui/MainInstallationPage.h"
#include "setup/gui/UninstallPage.h"
#include "setup/gui/WorkPage.h"
#include "setup/gui/dialog_units.h"
#include "ui_SetupFrame.h"

#include <QIcon>
#include <QMouseEvent>
#include <QWindow>

namespace pendra::setup {

namespace {

// Folder and MainInstallation fall through to the work picture, and so does Finish unless the run
// is an uninstall: Finish with uninstall false gives side-work.png, with true side-removal.png.
QString sidePicture(Page page, bool uninstall) {
    switch (page) {
        case Page::Choice:
            return QStringLiteral(":/setup/side-choice.png");
        case Page::Datev:
            return QStringLiteral(":/setup/side-datev.png");
        case Page::Online:
            return QStringLiteral(":/setup/side-online.png");
        case Page::Uninstall:
            return QStringLiteral(":/setup/side-removal.png");
        case Page::Finish:
            if (uninstall) {
                return QStringLiteral(":/setup/side-removal.png");
            }
            break;
        case Page::Folder:
        case Page::MainInstallation:
            break;
    }
    return QStringLiteral(":/setup/side-work.png");
}

}  // namespace

Frame::Frame(SetupContext& context, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::SetupFrame>()),
      context_(context),
      wizard_(context, *this) {
    ui_->setupUi(this);
    // The size is given in dialog units, 379 by 244, and converted to pixels for this screen.
    setFixedSize(dialogUnitsToPixels(379, 244));
    setWindowIcon(QIcon(QStringLiteral(":/setup/icon.png")));
    // Header mouse events now pass through eventFilter, which turns them into dragging the frame.
    ui_->header->installEventFilter(this);
    connect(ui_->id1005, &QPushButton::clicked, this, [this] {
        // leave() runs before next() so the page has handed over what it shows before the wizard
        // moves on.
        page_->leave();
        wizard_.next();
    });
    // Cancel reaches the overridden reject(), so it asks before closing like Escape and the close
    // button.
    connect(ui_->id2, &QPushButton::clicked, this, &Frame::reject);
    showPage(Page::Choice);
    // The choice page waits for no work of its own.
    enableNext(true);
}

Frame::~Frame() = default;

// Any page other than the choice page yields empty flags.
ChoiceFlags Frame::readChoice() {
    auto* choice = qobject_cast<ChoicePage*>(page_.get());
    return choice != nullptr ? choice->choice() : ChoiceFlags{};
}

// The new page is shown before the old one goes, so the placeholder never shows through.
void Frame::showPage(Page page) {
    // Each new page starts with Next disabled; the page itself, or the wizard through the view,
    // turns it on again.
    enableNext(false);
    ui_->id1007->setPixmap(QPixmap(sidePicture(page, context_.outcome.uninstall)));
    std::unique_ptr<WizardPage> next = createPage(page);
    place(*next);
    // The move assignment destroys the old page only here, after the new one is already placed and
    // painted over it.
    page_ = std::move(next);
    page_->opened();
}

// Pages live inside the placeholder, so they move with the frame.
void Frame::place(WizardPage& page) {
    // The page is a child of the placeholder, so the placeholder's rect in its own coordinates
    // covers it exactly.
    page.setGeometry(ui_->id1004->rect());
    page.setAutoFillBackground(true);
    page.show();
    // repaint() paints at once instead of on a later event loop turn, so the page is drawn before
    // opened() starts any work.
    page.repaint();
}

// Every page is parented to the placeholder but owned by the unique_ptr; the uninstall page takes
// its own copy of the wizard's choice flags.
std::unique_ptr<WizardPage> Frame::createPage(Page page) {
    switch (page) {
        case Page::Choice:
            return std::make_unique<ChoicePage>(context_, ui_->id1004);
        case Page::Folder:
            return std::make_unique<FolderPage>(context_, *this, ui_->id1004);
        case Page::MainInstallation:
            return std::make_unique<MainInstallationPage>(context_, *this, ui_->id1004);
        case Page::Datev:
            return std::make_unique<ComponentPage>(Component::Datev, context_, *this, ui_->id1004);
        case Page::Online:
            return std::make_unique<ComponentPage>(Component::Online, context_, *this, ui_->id1004);
        case Page::Uninstall:
            return std::make_unique<UninstallPage>(wizard_.flags(), context_, *this, ui_->id1004);
        case Page::Finish:
            return std::make_unique<FinishPage>(context_, *this, ui_->id1004);
    }
    return nullptr;
}

void Frame::enableNext(bool enabled) {
    ui_->id1005->setEnabled(enabled);
}

void Frame::setNextCaption(const QString& caption) {
    ui_->id1005->setText(caption);
}

void Frame::finish() {
    accept();
}

void Frame::reject() {
    // After a confirmed cancel page_ is null, so a further reject does nothing.
    if (page_ == nullptr) {
        return;
    }
    // Holding the page keeps its timers from starting work while the question is open; answering
    // No releases it, and work that fell due meanwhile runs then.
    page_->hold(true);
    if (!confirmCancel(context_.messages)) {
        page_->hold(false);
        return;
    }
    // The page is destroyed before the dialog closes, so it can start nothing more.
    page_.reset();
    QDialog::reject();
}

bool Frame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->header && dragHeader(*event)) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Without a title bar the header is the handle.
bool Frame::dragHeader(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress: {
            const auto& press = static_cast<const QMouseEvent&>(event);
            // Only a left press starts a drag; the grip is stored in frame coordinates, not header
            // coordinates.
            if (press.button() != Qt::LeftButton) {
                return false;
            }
            // The frame follows the mouse itself, from the grip within the frame: a move by the
            // window system would start from Qt's own idea of where the frame stands, which
            // can miss where a window manager put it, and make the frame jump.
            dragOffset_ = ui_->header->mapTo(this, press.position().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            if (dragOffset_) {
                // The frame's top-left goes to the global mouse position minus the grip: a grip at
                // (40, 10) and the mouse at (500, 300) put the frame at (460, 290).
                move(static_cast<const QMouseEvent&>(event).globalPosition().toPoint() -
                     *dragOffset_);
                return true;
            }
            // A move with no recorded left press is left to the header.
            return false;
        case QEvent::MouseButtonRelease:
            // Release ends the drag but returns false so the event still reaches the header.
            dragOffset_.reset();
            return false;
        default:
            return false;
    }
}

}  // namespace pendra::setup

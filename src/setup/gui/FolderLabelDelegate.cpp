/*
 * Keeps a guarded pointer to the open label editor, passes its events to the parent's event
 * filter, and reports the edited text by signal instead of writing it into the model.
 */
#include "setup/gui/FolderLabelDelegate.h"

namespace pendra::setup {

QWidget* FolderLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor_ = qobject_cast<QLineEdit*>(editor);
    if (editor_ != nullptr) {
        editor_->installEventFilter(this->parent());
    }
    return editor;
}

void FolderLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                       const QModelIndex& index) const {
    if (const auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The model is never written here; the receiver decides the item's text.
        emit labelEdited(line->text(), index);
    }
}

void FolderLabelDelegate::confirm() {
    if (editor_ != nullptr) {
        // A plain copy is kept because closeEditor may delete the editor and clear editor_.
        QLineEdit* const editor = editor_;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

}  // namespace pendra::setup

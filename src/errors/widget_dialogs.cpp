#include "errors/widget_dialogs.h"

#include "errors/form_avisos.h"

#include <QApplication>
#include <QMessageBox>

namespace tovik {

namespace {

// Owned by the window the user is looking at, so that it shows above it even when that one
// stays on top (the Navigator).
QWidget* currentOwner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

bool askSystemBox(const MessageRequest& request, QWidget* owner) {
    QMessageBox box(QMessageBox::Question, request.caption, displayedText(request.text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(request.defaultIsOther ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool WidgetDialogs::show(const MessageRequest& request) {
    QWidget* owner = currentOwner();
    if (request.systemBox)
        return askSystemBox(request, owner);
    TFormAvisos dialog(request, owner);
    return dialog.runModal();
}

} // namespace tovik

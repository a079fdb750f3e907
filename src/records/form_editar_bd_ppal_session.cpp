// The record editor when the desktop session ends while it is open.
#include "records/form_editar_bd_ppal.h"
#include "records/grid_memo.h"

#include <QLineEdit>
#include <QPushButton>

namespace tovik {

namespace {

// The name a changed record without one is saved under, so that it can be found and named.
const QString kNameAtSessionEnd = QStringLiteral("Unnamed record saved when the session ended");

} // namespace

// Nothing typed is dropped silently, and nothing is asked (nobody is there to answer):
// - an unchanged record, or one only viewed or about to be deleted, closes as Cancel would;
// - a changed record that can be saved is saved, as OK would save it;
// - a changed record that cannot be saved as it stands (its name is empty) is saved under a
//   stand-in name, so that what was typed is in the table at the next start.
// A save that fails is reported (and logged) like any failed save.
void TFormEditarBdPpal::endForSession() {
    bool saved = false;
    if (m_data && editsRecord(m_mode)) {
        // Moving the focus ends the editing of the control that had it, as OK does.
        BtnAceptar->setFocus();
        if (m_gridMemo)
            m_gridMemo->Guardar_Lista();
        if (recordChanged()) {
            if (recordProblem(edNombre->text())) {
                edNombre->setText(kNameAtSessionEnd);
                writeValue(QStringLiteral("sNombre"), kNameAtSessionEnd);
            }
            saved = saveRecord();
        }
    }
    m_closing = true; // no "CANCEL the modifications?" question
    done(saved ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace tovik

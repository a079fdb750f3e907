#pragma once

#include "errors/optional_warning.h"
#include "shell/form_base.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The window of a warning that the user may ask never to see again.
namespace tovik {

class TFormAvisoOpcional : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormAvisoOpcional(const OptionalWarning& warning, QWidget* parent = nullptr);

    OptionalWarningAnswer chosenAnswer() const;
    QPushButton* defaultChoiceButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* m_group = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The desktop program's optional warnings: the window above, modal over the window the user
// is working in.
class WidgetOptionalWarnings final : public OptionalWarningService {
public:
    OptionalWarningAnswer show(const OptionalWarning& warning) override;
};

} // namespace tovik

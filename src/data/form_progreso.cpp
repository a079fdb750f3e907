/*
 * Shows the progress of a long operation in a window and lets the user stop it.
 * WidgetProgress::start refuses a second operation while a window exists, disables the active
 * modal window (or else the main window) and shows a TFormProgreso. step sets the text, moves the
 * bar, processes events and returns false once the user has cancelled. finish keeps the cancel
 * flag, re-enables the owner only if start disabled it, and closes the window. Both the Cancel
 * button and the close box reach closeEvent, which asks for confirmation before it marks the
 * operation cancelled. Minimise is offered only while the main window is active, and it minimises
 * both windows.
 */
#include "data/form_progreso.h"

#include "options/translation.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/message_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace tovik {

namespace {

constexpr int kTextWidth = 340;

// ProgressIcon::None gives no standard pixmap, so messageIcon receives nullopt.
std::optional<QStyle::StandardPixmap> pixmapOf(ProgressIcon icon) {
    switch (icon) {
    case ProgressIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case ProgressIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case ProgressIcon::Delete:
        return QStyle::SP_TrashIcon;
    case ProgressIcon::Save:
        return QStyle::SP_DialogSaveButton;
    case ProgressIcon::Open:
        return QStyle::SP_DirOpenIcon;
    case ProgressIcon::None:
        break;
    }
    return std::nullopt;
}

} // namespace

TFormProgreso::TFormProgreso(const ProgressRequest& request)
    : tFormBase(this)
    , m_cancellable(request.cancellable) {
    setObjectName(QStringLiteral("FormProgreso"));
    // Without a way to stop the operation the window has no close box either.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    // The close box is added only for cancellable operations.
    if (m_cancellable)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(request.caption);
    setProperty(kDynamicTextProperty, true); // caption and text come with the request

    GradientPanel* shader = gradientPanel(this);
    m_icon = messageIcon(pixmapOf(request.icon), shader);
    m_info = messageLabel(QStringLiteral("LblInfo"), request.info, kTextWidth, shader);
    m_info->setProperty(kDynamicTextProperty, true);
    m_progress = new QLabel(shader);
    m_progress->setProperty(kDynamicTextProperty, true);
    m_progress->setObjectName(QStringLiteral("LblProgreso"));
    m_progress->setTextFormat(Qt::PlainText);
    // A long file name must not widen the window while it runs.
    m_progress->setFixedWidth(kTextWidth);
    // A one-line minimum height reserves the text row while it is still empty, so the first text
    // does not make the window taller.
    m_progress->setMinimumHeight(m_progress->fontMetrics().height());
    m_bar = new QProgressBar(shader);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(request.minimum, request.maximum);
    m_bar->setValue(request.minimum);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(m_info);
    texts->addWidget(m_progress);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(16, 14, 16, 14);
    shaderLayout->setSpacing(10);
    shaderLayout->addLayout(top);
    shaderLayout->addWidget(m_bar);

    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    // A non-cancellable operation still shows Cancel, but it is disabled.
    m_cancel->setEnabled(m_cancellable);
    m_minimise = dialogButton(QStringLiteral("BtnMinimizar"), QStringLiteral("&Minimizar"), this);
    // Minimise stays disabled until allowMinimise finds the main window active.
    m_minimise->setEnabled(false);
    layOutDialog(this, shader, m_cancel, m_minimise, 20);

    // Cancel goes through close(), so the button and the close box both meet the same confirmation
    // in closeEvent.
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_minimise, &QPushButton::clicked, this, &TFormProgreso::minimiseRequested);
}

void TFormProgreso::advanceBar(const QString& text, int steps) {
    m_progress->setText(text);
    // The bar stops at its maximum: at 95 of 100, ten steps give 100.
    if (steps > 0)
        m_bar->setValue(std::min(m_bar->value() + steps, m_bar->maximum()));
}

void TFormProgreso::closeAtEnd() {
    // m_closing stays set, so no later close of this window asks the question.
    m_closing = true;
    close();
}

void TFormProgreso::allowMinimise(QWidget* mainWindow) {
    // This is decided once, when the window is created; later changes in which window is active do
    // not enable the button.
    m_minimise->setEnabled(mainWindow && QApplication::activeWindow() == mainWindow);
}

void TFormProgreso::closeEvent(QCloseEvent* event) {
    // A close at the end of the operation, or of a window that is not shown, is accepted without
    // asking.
    if (m_closing || !isVisible()) {
        event->accept();
        return;
    }
    if (!m_cancellable) {
        event->ignore();
        return;
    }
    // When the user declines, the operation goes on and the window stays open.
    if (!Pedir_Confirmacion(QString(), QStringLiteral("Do you want to cancel this process?"),
                            true)) {
        event->ignore();
        return;
    }
    // The operation learns of the cancellation only on its next step or cancelled() call.
    m_cancelled = true;
    event->accept();
}

WidgetProgress::WidgetProgress(QWidget* mainWindow)
    : m_mainWindow(mainWindow) {}

WidgetProgress::~WidgetProgress() {
    finish();
}

bool WidgetProgress::start(const ProgressRequest& request) {
    // While a window is open, a second request is refused and the current operation keeps its
    // window.
    if (m_form)
        return false;
    // Cleared so that a cancellation from the previous run is not reported for this one.
    m_cancelled = false;
    // The window the user works in stays out of reach while the operation runs.
    QWidget* modal = QApplication::activeModalWidget();
    // The active modal dialog is preferred, so the dialog that started the operation is the one
    // made unreachable.
    m_owner = modal ? modal : m_mainWindow.data();
    // Records whether the owner was enabled, so that finish re-enables only a window this start
    // disabled.
    m_ownerWasEnabled = m_owner && m_owner->isEnabled();
    m_form = std::make_unique<TFormProgreso>(request);
    m_form->allowMinimise(m_mainWindow);
    // The connection belongs to the form, so it ends when finish frees the form.
    QObject::connect(m_form.get(), &TFormProgreso::minimiseRequested, m_form.get(), [this] {
        if (m_mainWindow)
            m_mainWindow->showMinimized();
        m_form->showMinimized();
    });
    if (m_ownerWasEnabled)
        m_owner->setEnabled(false);
    centreOnScreen(m_form.get());
    m_form->show();
    m_form->repaint();
    QCoreApplication::processEvents();
    return true;
}

bool WidgetProgress::step(const QString& text, int steps) {
    // With no window open, this reports the last run's outcome: after a cancelled run it stays
    // false until the next start.
    if (!m_form)
        return !m_cancelled;
    m_form->advanceBar(text, steps);
    QCoreApplication::processEvents();
    return !cancelled();
}

void WidgetProgress::setRange(int minimum, int maximum) {
    if (m_form)
        m_form->Barra_Progreso()->setRange(minimum, maximum);
}

void WidgetProgress::setPosition(int position) {
    if (m_form)
        m_form->Barra_Progreso()->setValue(position);
}

bool WidgetProgress::cancelled() const {
    return m_form ? m_form->wasCancelled() : m_cancelled;
}

void WidgetProgress::finish() {
    if (!m_form)
        return;
    // Kept before the form is freed, so that cancelled() still answers after finish.
    m_cancelled = m_form->wasCancelled();
    // m_owner is a QPointer, so an owner destroyed while the operation ran is null here and
    // skipped.
    if (m_owner && m_ownerWasEnabled)
        m_owner->setEnabled(true);
    m_owner = nullptr;
    // closeAtEnd runs before the reset so that closeEvent accepts the close without asking.
    m_form->closeAtEnd();
    m_form.reset();
}

} // namespace tovik

/*
 * Shows and drives the window displayed while the tables are upgraded. WidgetUpgradeProgress owns
 * at most one TFormEstructuraBd. start creates, centres and shows it, or resets the title and bar
 * of the one already shown. advance and setPosition move the bar and process events, so the window
 * repaints while the upgrade runs on the same thread. finish, which the destructor also calls,
 * closes the window through closeAtEnd and frees it. closeEvent refuses every close except the one
 * raised inside closeAtEnd, and a busy cursor is held while the window is visible.
 */
#include "data/form_estructura_bd.h"

#include "errors/form_avisos.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace tovik {

namespace {

constexpr int kTextWidth = 360;

} // namespace

TFormEstructuraBd::TFormEstructuraBd(UpgradeKind kind, int maximum, QWidget* parent)
    : QWidget(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormEstructuraBd"));
    // No close box: the upgrade must not be interrupted.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);

    GradientPanel* shader = gradientPanel(this);
    QLabel* icon = messageIcon(QStyle::SP_MessageBoxInformation, shader);
    m_info =
        messageLabel(QStringLiteral("LblInfo"), displayedText(upgradeText()), kTextWidth, shader);
    m_bar = new QProgressBar(shader);
    m_bar->setObjectName(QStringLiteral("BarraProgreso"));

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(m_info);
    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(16, 14, 16, 16);
    shaderLayout->setSpacing(14);
    shaderLayout->addLayout(top);
    shaderLayout->addWidget(m_bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shader);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    beginUpgrade(kind, maximum);
}

void TFormEstructuraBd::beginUpgrade(UpgradeKind kind, int maximum) {
    setWindowTitle(upgradeCaption(kind));
    setProperty(kDynamicTextProperty, true); // the program's name, version and the kind of upgrade
    // A negative maximum is clamped to 0, giving a 0..0 range.
    m_bar->setRange(0, std::max(0, maximum));
    m_bar->setValue(0);
}

void TFormEstructuraBd::advanceBar(int steps) {
    // Non-positive steps are ignored, and the value stops at the maximum: at 8 of 10, five steps
    // give 10, not 13.
    if (steps > 0)
        m_bar->setValue(std::min(m_bar->value() + steps, m_bar->maximum()));
}

void TFormEstructuraBd::closeAtEnd() {
    // The flag is raised only around this close() call, so closeEvent accepts that close and goes
    // back to refusing any other close afterwards.
    m_closing = true;
    close();
    m_closing = false;
}

void TFormEstructuraBd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The guard keeps a second show event from replacing a cursor that is already held.
    if (!m_cursor)
        m_cursor.emplace();
}

void TFormEstructuraBd::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_cursor.reset(); // the cursor shown before the window comes back
}

void TFormEstructuraBd::closeEvent(QCloseEvent* event) {
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

WidgetUpgradeProgress::~WidgetUpgradeProgress() {
    finish();
}

void WidgetUpgradeProgress::start(UpgradeKind kind, int maximum) {
    // A second start reuses the open window: only its title and bar are reset.
    if (m_form) {
        m_form->beginUpgrade(kind, maximum);
        return;
    }
    m_form = std::make_unique<TFormEstructuraBd>(kind, maximum);
    centreOnScreen(m_form.get());
    m_form->show();
    // Repaint and processEvents make the window appear before the caller goes on with the upgrade
    // and keeps the event loop busy.
    m_form->repaint();
    QCoreApplication::processEvents();
}

void WidgetUpgradeProgress::advance(int steps) {
    if (!m_form)
        return;
    m_form->advanceBar(steps);
    QCoreApplication::processEvents();
}

void WidgetUpgradeProgress::setPosition(int position) {
    if (!m_form)
        return;
    // Unlike advanceBar, this position is not clamped; QProgressBar ignores a value outside its
    // range.
    m_form->BarraProgreso()->setValue(position);
    QCoreApplication::processEvents();
}

void WidgetUpgradeProgress::finish() {
    if (!m_form)
        return;
    m_form->closeAtEnd();
    // With the form freed, a later finish, such as the one the destructor makes, returns at once.
    m_form.reset();
}

} // namespace tovik

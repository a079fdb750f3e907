/*
 * Places a list memo's grid window on a host panel and forwards the list calls to it. The
 * constructor creates the TFormGridMemo, adds it to the host's layout (making a zero-margin
 * vertical layout when the host has none), copies the nearest help context onto it, then refreshes
 * and shows it. Cargar_Lista, Guardar_Lista and Refrescar_Lista hand on to the window, with
 * Guardar_Lista turning a failed write into a report to the user. Destruction saves the column
 * widths first. siteListSetup supplies the configuration of the records' site list.
 */
#include "records/grid_memo.h"

#include "errors/error_reporter.h"
#include "records/grid_memo_form.h"
#include "records/grid_memo_rows.h"
#include "security/password_prompts.h"
#include "util/help.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tovik {

namespace {

// The help context of the nearest window or panel around the host that has one.
QVariant helpContextAround(QWidget* widget) {
    // Walks from the host up through its parents, and the first nonzero context wins; an invalid
    // result means none was found, and the constructor then sets no property.
    for (; widget; widget = widget->parentWidget()) {
        const QVariant context = widget->property(kHelpContextProperty);
        if (context.toInt() != 0)
            return context;
    }
    return {};
}

// With no host the window is not put into any layout.
void fillHost(QWidget* hostPanel, QWidget* window) {
    if (!hostPanel)
        return;
    QLayout* layout = hostPanel->layout();
    if (!layout) {
        layout = new QVBoxLayout(hostPanel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(window);
}

} // namespace

GridMemoSetup siteListSetup() {
    GridMemoSetup setup;
    setup.captions = {QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("User"),
                      QStringLiteral("Password 1"), QStringLiteral("Password 2")};
    setup.defaultShares = {30, 25, 15, 15, 15};
    // Columns count from 1, so 3, 4 and 5 are User and the two passwords, and 2 is the address.
    setup.protectedColumns = {3, 4, 5};
    setup.passwordColumns = {4, 5};
    setup.addressColumn = 2;
    setup.accessCheck = [] { return Acceso_Campos_Confidenciales(); };
    return setup;
}

tGridMemo::tGridMemo(QWidget* hostPanel, engine::DataSet& owner, GridMemoSetup setup)
    : QObject(hostPanel)
    , m_window(std::make_unique<TFormGridMemo>(hostPanel, owner, std::move(setup))) {
    fillHost(hostPanel, m_window.get());
    // The property is set only when some ancestor carries a context.
    if (const QVariant context = helpContextAround(hostPanel); context.isValid())
        m_window->setProperty(kHelpContextProperty, context);
    // Applies font, titles and look and loads the rows before the window first shows.
    m_window->refreshList();
    m_window->show();
}

tGridMemo::~tGridMemo() {
    // Keeps the widths only when the setup names a widthsSlot; otherwise this does nothing.
    m_window->saveWidths();
}

void tGridMemo::Cargar_Lista() {
    m_window->loadList();
}

void tGridMemo::Guardar_Lista() {
    // Only Guardar_Lista reports; saveList hands the same failure back to its caller.
    if (Result<void> saved = saveList(); !saved)
        reportFailure(saved.failure(),
                      QStringLiteral("The list of sites could not be written into the record."));
}

Result<void> tGridMemo::saveList() {
    return m_window->saveList();
}

void tGridMemo::Refrescar_Lista() {
    m_window->refreshList();
}

QWidget* tGridMemo::window() const {
    return m_window.get();
}

QAbstractItemView* tGridMemo::grid() const {
    return m_window->grid();
}

int tGridMemo::rowCount() const {
    return m_window->rows()->rowCount();
}

void tGridMemo::setFixedColumnColour(const QColor& colour) {
    m_window->setFixedColumnColour(colour);
}

} // namespace tovik

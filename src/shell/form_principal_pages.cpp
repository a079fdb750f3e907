// The pages in which module windows are docked and the bar of open modules beneath them.
#include "data/modulo_datos.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "shell/active_module.h"
#include "shell/form_mdi.h"
#include "shell/form_principal.h"
#include "shell/startup_prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tovik {

namespace {

// Fixed height in pixels of the tab bar of open modules.
constexpr int kModuleBarHeight = 24;

} // namespace

// Builds the central widget: a stack of pages above, filling the space, and the tab bar of modules
// beneath it. Page 0 is the records module's page, and moduleWindowGone never removes it; pages
// for other modules are appended after it. Each tab keeps a pointer to its page as tab data, so
// tabs and pages are matched by page, not by position.
void TFormPrincipal::createPages() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelPrincipal"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // The records module's page, empty until that module is docked in it.
    auto* records = new QWidget(m_pages);
    records->setObjectName(QStringLiteral("tsBdPpal"));
    m_pages->addWidget(records);
    layout->addWidget(m_pages, 1);

    m_moduleTabs = new QTabBar(central);
    m_moduleTabs->setObjectName(QStringLiteral("cxPCModulos"));
    m_moduleTabs->setShape(QTabBar::RoundedSouth);
    m_moduleTabs->setFixedHeight(kModuleBarHeight);
    m_moduleTabs->setToolTip(tr("Open modules"));
    m_moduleTabs->setStatusTip(tr("Open modules"));
    m_moduleTabs->setAccessibleName(tr("Open modules"));
    m_moduleTabs->setExpanding(false);
    m_moduleTabs->setDocumentMode(true);
    m_moduleTabs->hide();
    layout->addWidget(m_moduleTabs);
    setCentralWidget(central);

    // A tab of -1 comes when the bar loses its last tab. A page no longer in the stack is ignored,
    // so a tab never selects a removed page.
    connect(m_moduleTabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab < 0)
            return;
        auto* page = m_moduleTabs->tabData(tab).value<QWidget*>();
        if (page && m_pages->indexOf(page) >= 0)
            m_pages->setCurrentWidget(page);
    });
    // Every change of page, from a tab or from code, runs activePageChanged. That sets the active
    // module and syncs the tab with the bar's signals blocked, so the lambda above is not run
    // again.
    connect(m_pages, &QStackedWidget::currentChanged, this, &TFormPrincipal::activePageChanged);
    m_moduleTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The bar's context menu is the bars menu. It pops up at the clicked point, mapped to screen
    // coordinates.
    QMenu* barsMenu = createBarsMenu(m_moduleTabs, QStringLiteral("MenuBarraModulos"));
    connect(m_moduleTabs, &QWidget::customContextMenuRequested, this,
            [this, barsMenu](const QPoint& at) { barsMenu->popup(m_moduleTabs->mapToGlobal(at)); });
}

// Returns the page index of the window, or -1 for a null window. A window that is already docked
// only has its page brought forward and keeps its single tab. Otherwise a new page is added at the
// end; with the records page and one module page present, the new page is named "tsModulo2" and
// gets index 2.
int TFormPrincipal::openModulePage(QWidget* moduleWindow) {
    if (!moduleWindow)
        return -1;
    if (const int existing = pageOfWindow(moduleWindow); existing >= 0) {
        m_pages->setCurrentIndex(existing);
        return existing;
    }
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsModulo%1").arg(m_pages->count()));
    const int index = m_pages->addWidget(page);
    dockInPage(page, moduleWindow);
    // The tab takes the window's icon and title; eventFilter later keeps the title in step.
    const int tab = m_moduleTabs->addTab(moduleWindow->windowIcon(), moduleWindow->windowTitle());
    m_moduleTabs->setTabData(tab, QVariant::fromValue(page));
    m_pages->setCurrentIndex(index);
    m_moduleTabs->setCurrentIndex(tab);
    // Called directly as well as through the stack's signal, so the active module, title and
    // actions follow the new page whether or not a change signal fired.
    activePageChanged();
    Aplicar_Opciones_Principal();
    moduleWindow->setFocus();
    return index;
}

// Page 0 holds the records window. The window is made by the factory on the first call, and later
// calls only bring the page forward. Returns the window, or null when there is no factory or the
// factory gives none.
QWidget* TFormPrincipal::openRecordsPage() {
    QWidget* page = m_pages->widget(0);
    QWidget* window = windowOfPage(page);
    if (!window) {
        if (!m_factories.recordsModule)
            return nullptr;
        window = m_factories.recordsModule(page);
        if (!window)
            return nullptr;
        dockInPage(page, window);
        // The records module's tab comes first, as its page does.
        const int tab =
            m_moduleTabs->insertTab(0, action("AccBdPpal")->icon(), window->windowTitle());
        m_moduleTabs->setTabData(tab, QVariant::fromValue(page));
    }
    // When page 0 is already current no change signal fires, so activePageChanged is called
    // directly below.
    if (m_pages->currentWidget() != page)
        m_pages->setCurrentWidget(page);
    activePageChanged();
    Aplicar_Opciones_Principal();
    window->setFocus();
    return window;
}

// Records the page-to-window pair that windowOfPage reads, reusing the page's layout or making a
// margin-free one. Reparenting with Qt::Widget embeds the window as a plain child instead of a
// top-level window.
void TFormPrincipal::dockInPage(QWidget* page, QWidget* moduleWindow) {
    m_moduleOfPage.insert(page, moduleWindow);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    moduleWindow->setParent(page, Qt::Widget);
    // With this flag, closing the window frees it, and the destroyed connection below then removes
    // its page and tab.
    moduleWindow->setAttribute(Qt::WA_DeleteOnClose);
    layout->addWidget(moduleWindow);
    // Lets eventFilter follow the window's title changes.
    moduleWindow->installEventFilter(this);
    connect(moduleWindow, &QObject::destroyed, this, &TFormPrincipal::moduleWindowGone);
    moduleWindow->show();
}

// Linear search over the pages; a null window, or one that is not docked, gives -1.
int TFormPrincipal::pageOfWindow(const QWidget* window) const {
    for (int index = 0; index < m_pages->count(); ++index) {
        if (window && windowOfPage(m_pages->widget(index)) == window)
            return index;
    }
    return -1;
}

// Only title changes are handled. The tab whose data is the window's page is renamed, and the main
// title is refreshed when the window is the one Modulo_Activo returns. The event is always passed
// on, never consumed.
bool TFormPrincipal::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window && event->type() == QEvent::WindowTitleChange) {
        const int page = pageOfWindow(window);
        for (int tab = 0; page >= 0 && tab < m_moduleTabs->count(); ++tab) {
            if (m_moduleTabs->tabData(tab).value<QWidget*>() == m_pages->widget(page))
                m_moduleTabs->setTabText(tab, window->windowTitle());
        }
        if (window == Modulo_Activo())
            updateTitle();
    }
    return QMainWindow::eventFilter(watched, event);
}

// The window is null when the current page is the empty records page, so the active module is
// cleared then. The tab is synced with the bar's signals blocked, so its currentChanged handler
// does not run again.
void TFormPrincipal::activePageChanged() {
    QWidget* window = windowOfPage(m_pages->currentWidget());
    ActiveModule::instance().set(window);
    for (int tab = 0; tab < m_moduleTabs->count(); ++tab) {
        if (m_moduleTabs->tabData(tab).value<QWidget*>() == m_pages->currentWidget()) {
            const QSignalBlocker quiet(m_moduleTabs);
            m_moduleTabs->setCurrentIndex(tab);
        }
    }
    updateTitle();
    updateActions();
}

// The window was freed: its page (but tsBdPpal) and tab go, and the nearest page that still holds a
// module becomes the active one.
void TFormPrincipal::moduleWindowGone(QObject* window) {
    // The window is mid-destruction, so it is only compared as a pointer, never used. Tabs are
    // removed from the last to the first, so a removal does not shift the tabs still to be
    // checked.
    int removedAt = -1;
    for (int index = 0; index < m_pages->count(); ++index) {
        QWidget* page = m_pages->widget(index);
        if (m_moduleOfPage.value(page) != window)
            continue;
        removedAt = index;
        m_moduleOfPage.remove(page);
        for (int tab = m_moduleTabs->count() - 1; tab >= 0; --tab) {
            if (m_moduleTabs->tabData(tab).value<QWidget*>() == page)
                m_moduleTabs->removeTab(tab);
        }
        // The records module's page stays, empty, for the next time the module opens.
        if (index > 0) {
            // Blocking the stack's signals keeps activePageChanged from running while a page is
            // being removed; the choice of the next page below does that once.
            const QSignalBlocker quiet(m_pages);
            m_pages->removeWidget(page);
            page->deleteLater();
        }
        break;
    }
    if (removedAt < 0)
        return;
    // Searches outward from the removed position, left before right. For example, with pages
    // [0,1,2,3] and page 2 removed, the stack becomes [0,1,3] with the old page 3 now at index 2.
    // Distance 0 tries index 1, then index 2; distance 1 tries 0, then 3. The first page that
    // holds a window wins.
    int nearest = -1;
    for (int distance = 0; distance < m_pages->count() && nearest < 0; ++distance) {
        for (const int candidate : {removedAt - 1 - distance, removedAt + distance}) {
            if (candidate >= 0 && candidate < m_pages->count() &&
                windowOfPage(m_pages->widget(candidate))) {
                nearest = candidate;
                break;
            }
        }
    }
    // With no module left, the records page is shown, even when empty.
    m_pages->setCurrentIndex(nearest >= 0 ? nearest : 0);
    activePageChanged();
    Aplicar_Opciones_Principal();
}

// Null for a null page and for any page with no window, such as the records page before its module
// opens.
QWidget* TFormPrincipal::windowOfPage(QWidget* page) const {
    // Only pointers of live windows are kept: a window's page goes when the window is freed.
    return static_cast<QWidget*>(m_moduleOfPage.value(page));
}

// With WA_DeleteOnClose the close frees the window, which triggers moduleWindowGone; a window that
// refuses to close stays.
void TFormPrincipal::closeActiveModule() {
    if (QWidget* window = windowOfPage(m_pages->currentWidget()))
        window->close();
}

// Windows are closed from the last page to the first. Their pages go only when the windows are
// freed; runShutdown and reopenModules force those deferred deletions.
void TFormPrincipal::closeAllModules() {
    for (int index = m_pages->count() - 1; index >= 0; --index) {
        if (QWidget* window = windowOfPage(m_pages->widget(index)))
            window->close();
    }
}

// A nested call only runs the work. The outermost call clears any earlier record, runs the work,
// and reopens whatever noteModulesBeforeClosing recorded. std::exchange empties the record before
// reopenModules runs.
void TFormPrincipal::runKeepingModules(const std::function<void()>& work) {
    if (m_keepingModules) {
        work();
        return;
    }
    m_keepingModules = true;
    m_closedModules.reset();
    work();
    m_keepingModules = false;
    if (const std::optional<ClosedModules> closed = std::exchange(m_closedModules, std::nullopt))
        reopenModules(*closed);
}

// Only the first closing counts: a work that closes the windows twice found them open once.
void TFormPrincipal::noteModulesBeforeClosing() {
    // Records nothing outside runKeepingModules.
    if (!m_keepingModules || m_closedModules)
        return;
    ClosedModules closed;
    // Only a records window that is a tFormMdi is recorded, together with its current record;
    // otherwise closed.records stays false.
    if (const auto* records = dynamic_cast<const tFormMdi*>(windowOfPage(m_pages->widget(0)))) {
        closed.records = true;
        closed.recordId = currentRecordId(*records);
    }
    m_closedModules = closed;
}

// The records window is the one module window docked in a page that the program can make again;
// it comes back only while the tables are open (a failed restore may leave them closed).
void TFormPrincipal::reopenModules(const ClosedModules& closed) {
    // The closed windows go first: until they are freed their pages still hold them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing reopens while the program is closing, when a records window is already docked, or
    // when nothing was recorded.
    if (!closed.records || m_closing || windowOfPage(m_pages->widget(0)) ||
        !m_module.Bases_Datos_En_Uso())
        return;
    // The reopened window is positioned on the record that was current when it closed.
    if (auto* records = dynamic_cast<tFormMdi*>(openRecordsPage()))
        showRecordInModule(*records, closed.recordId);
}

// m_activeModule is empty when the current page holds no window.
void TFormPrincipal::updateTitle() {
    QWidget* window = windowOfPage(m_pages->currentWidget());
    m_activeModule = window ? window->windowTitle() : QString();
    setWindowTitle(mainWindowTitle(Titulo_Programa(), m_activeModule));
}

} // namespace tovik

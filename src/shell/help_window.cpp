/*
 * A help viewer: a top-level window with a contents list and a filterable keyword index beside a
 * text browser. The browser shows pages under kHelpRoot, with back and forward buttons and a find
 * bar. HelpWindowViewer creates the window on demand and moves it under any running modal dialog.
 * HelpKeyFilter, installed on the application by HelpInstallation, turns F1 into a Mostrar_Ayuda
 * call, with a context number that helpContextFor takes from the open menu, the focused widget's
 * parent chain, the active window, or kContentsContext. HelpInstallation also holds a
 * ScopedService<HelpViewer> over the viewer for its own lifetime.
 */
#include "shell/help_window.h"

#include "shell/control_helpers.h"
#include "util/help_topics.h"
#include "util/program_identity.h"
#include "util/shell_open.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

namespace tovik {

namespace {

// Context number of the help window itself, and the result of helpContextFor when no object on the
// way has a context.
constexpr int kContentsContext = 10;
constexpr int kInitialWidth = 900;
constexpr int kInitialHeight = 640;
// Initial width of the side tabs; the browser starts with the rest, 900 - 220 = 680 pixels.
constexpr int kSideWidth = 220;

// Plain concatenation, so a target must be a path relative to kHelpRoot; currentPage strips the
// same prefix.
QUrl helpUrl(const QString& target) {
    return QUrl(QString::fromLatin1(kHelpRoot) + target);
}

QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    // The accessible name drops the mnemonic markers: "&Back" becomes "Back".
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// 0 means no context: a null object, a missing property or a value that is not an integer. Callers
// treat any non-zero result as found.
int contextOf(const QObject* object) {
    if (!object)
        return 0;
    bool ok = false;
    const int context = object->property(kHelpContextProperty).toInt(&ok);
    return ok ? context : 0;
}

bool isF1(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Only a bare F1 counts (the keypad flag is allowed), so Shift+F1 passes through. The cast
    // assumes the caller passes only key press or shortcut override events.
    return key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

// m_browser is created before buildNavigation, which connects to it. buildNavigation in turn runs
// before the backwardAvailable and forwardAvailable connections that use m_back and m_forward.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , tFormBase(this) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("%1 Help").arg(programIdentity().name()));
    // F1 inside the help finds this context through the focused widget's parent chain.
    setProperty(kHelpContextProperty, kContentsContext);
    resize(kInitialWidth, kInitialHeight);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    // Links are followed here: pages of the help in the window, anything else through the
    // desktop's shell open, which asks before opening a local file or program.
    m_browser->setOpenLinks(false);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_contents = new QListWidget(m_tabs);
    m_contents->setObjectName(QStringLiteral("ContentsList"));
    m_contents->setAccessibleName(QStringLiteral("Contents"));
    for (const HelpPage& page : helpPages()) {
        auto* item = new QListWidgetItem(page.title, m_contents);
        // Each row keeps the page file; the click handlers and markCurrentContentsRow read it
        // back.
        item->setData(Qt::UserRole, page.file);
    }
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));
    // The row of the page shown stays marked while the reader is in the page, not in the list.
    Instalar_Dibujo_Lista(m_contents,
                          m_contents->palette().color(QPalette::Active, QPalette::Highlight));

    auto* indexPage = new QWidget(m_tabs);
    indexPage->setObjectName(QStringLiteral("IndexPage"));
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName(QStringLiteral("IndexFilter"));
    m_indexFilter->setAccessibleName(QStringLiteral("Keyword to find"));
    m_indexFilter->setPlaceholderText(QStringLiteral("Type a keyword"));
    m_index = new QListWidget(indexPage);
    m_index->setObjectName(QStringLiteral("IndexList"));
    m_index->setAccessibleName(QStringLiteral("Index"));
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index);
    m_tabs->addTab(indexPage, QStringLiteral("&Index"));
    // An empty filter lists every keyword, since every string contains the empty string.
    fillIndex(QString());

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kSideWidth, kInitialWidth - kSideWidth});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildNavigation());
    layout->addWidget(splitter, 1);
    layout->addWidget(buildFindBar());

    // A single click and an activation (Enter, or double-click where the platform uses it) both
    // open the page.
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(m_index, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(m_index, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    // Enter in the filter opens the first listed row, the first keyword in case-insensitive order.
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        if (m_index->count() > 0)
            showPage(m_index->item(0)->data(Qt::UserRole).toString());
    });
    // The history buttons follow what the browser reports, so they start disabled and turn on
    // after navigation.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // Runs on every source change, back and forward included, so the contents row follows any way
    // of reaching a page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { markCurrentContentsRow(); });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);

    // Esc and Ctrl+W close the help as they close a dialog or a document window.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Only while the help window itself is active.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    showPage(QString::fromLatin1(kHelpContentsPage));
}

QWidget* HelpWindow::buildNavigation() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("NavigationBar"));
    m_back = toolButton(QStringLiteral("BtnBack"), QStringLiteral("&Back"), bar);
    m_forward = toolButton(QStringLiteral("BtnForward"), QStringLiteral("&Forward"), bar);
    auto* home = toolButton(QStringLiteral("BtnContents"), QStringLiteral("C&ontents"), bar);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, &HelpWindow::showContentsList);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_back);
    layout->addWidget(m_forward);
    layout->addWidget(home);
    layout->addStretch();
    return bar;
}

// Enter and Next search forward; Previous searches backward.
QWidget* HelpWindow::buildFindBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("FindBar"));
    auto* label = new QLabel(QStringLiteral("Fi&nd in page:"), bar);
    label->setObjectName(QStringLiteral("LblFind"));
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("FindText"));
    m_find->setAccessibleName(QStringLiteral("Text to find in the page"));
    label->setBuddy(m_find);
    auto* next = toolButton(QStringLiteral("BtnFindNext"), QStringLiteral("Next"), bar);
    auto* previous = toolButton(QStringLiteral("BtnFindPrevious"), QStringLiteral("Previous"), bar);
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findInPage(m_find->text()); });
    connect(next, &QToolButton::clicked, this, [this] { findInPage(m_find->text()); });
    connect(previous, &QToolButton::clicked, this, [this] { findInPage(m_find->text(), true); });

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_find, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    return bar;
}

// The filter is trimmed and matched as a case-insensitive substring: " Print " matches "Printing".
// The multimap's lower-case key orders the rows and keeps duplicates, so a keyword on two pages
// gives two rows.
void HelpWindow::fillIndex(const QString& filter) {
    // One row per keyword, sorted without regard to case; a keyword of several pages names each.
    std::multimap<QString, std::pair<QString, QString>> rows;
    for (const HelpPage& page : helpPages()) {
        for (const QString& keyword : page.keywords) {
            if (keyword.contains(filter.trimmed(), Qt::CaseInsensitive))
                rows.emplace(keyword.toLower(), std::make_pair(keyword, page.file));
        }
    }
    m_index->clear();
    for (const auto& [key, entry] : rows) {
        Q_UNUSED(key);
        auto* item = new QListWidgetItem(entry.first, m_index);
        item->setData(Qt::UserRole, entry.second);
    }
}

void HelpWindow::showPage(const QString& target) {
    m_browser->setSource(helpUrl(target));
}

void HelpWindow::showContentsList() {
    m_tabs->setCurrentWidget(m_contents);
    showPage(QString::fromLatin1(kHelpContentsPage));
}

// The index is the second tab added, hence index 1.
void HelpWindow::showKeywordIndex() {
    m_tabs->setCurrentIndex(1);
    m_indexFilter->setFocus();
}

// The link is resolved against the current page, so relative links in a help page stay on qrc and
// open here. Any other scheme goes to Abrir_Documento.
void HelpWindow::followLink(const QUrl& link) {
    const QUrl target = m_browser->source().resolved(link);
    if (target.scheme() == QLatin1String("qrc")) {
        m_browser->setSource(target);
        return;
    }
    Abrir_Documento(link.toString());
}

// Removes the fragment and the kHelpRoot prefix: kHelpRoot + "a.html#s" gives "a.html", the form
// the contents rows store.
QString HelpWindow::currentPage() const {
    const QString url = m_browser->source().toString(QUrl::RemoveFragment);
    return url.mid(QString::fromLatin1(kHelpRoot).size());
}

// Returns whether the text was found; empty text is never searched.
bool HelpWindow::findInPage(const QString& text, bool backwards) {
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags))
        return true;
    // Once round from the other end of the page.
    QTextCursor cursor = m_browser->textCursor();
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(cursor);
    return m_browser->find(text, flags);
}

// Blocking signals keeps the row change from reopening the page. A page with no contents row
// leaves the previous row marked.
void HelpWindow::markCurrentContentsRow() {
    const QString page = currentPage();
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(Qt::UserRole).toString() == page) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentRow(row);
            return;
        }
    }
}

HelpWindowViewer::HelpWindowViewer() = default;

HelpWindowViewer::~HelpWindowViewer() {
    // The help window is deleted with the viewer.
    delete m_window.data();
}

HelpWindow& HelpWindowViewer::ensureWindow() {
    // While a modal dialog runs every other window is blocked, so the help of that dialog
    // opens as a window of the dialog itself, where it can still be read and scrolled.
    QWidget* modal = QApplication::activeModalWidget();
    // When no dialog is modal, modal is null and the window becomes top-level again. Passing its
    // own flags keeps it a window after setParent.
    if (m_window && m_window->parentWidget() != modal)
        m_window->setParent(modal, m_window->windowFlags());
    if (!m_window)
        m_window = new HelpWindow(modal);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return *m_window;
}

void HelpWindowViewer::showTopic(int context) {
    // Context 0 means no context, as in contextOf, and opens nothing.
    if (context == 0)
        return;
    ensureWindow().showPage(helpPageFor(context));
}

void HelpWindowViewer::showContents() {
    ensureWindow().showContentsList();
}

void HelpWindowViewer::showIndex() {
    ensureWindow().showKeywordIndex();
}

// The search order is the highlighted item of an open menu, then the focused widget and its
// parents, then the active window, then the menu's own parents. kContentsContext is returned when
// all of these have none.
int helpContextFor(QWidget* openPopup, QWidget* focused, QWidget* activeWindow) {
    if (auto* menu = qobject_cast<QMenu*>(openPopup)) {
        if (const int context = contextOf(menu->activeAction()))
            return context;
    }
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (const int context = contextOf(widget))
            return context;
    }
    if (const int context = contextOf(activeWindow))
        return context;
    // A menu opened over a window that has nothing focused: the window it belongs to.
    for (QWidget* widget = openPopup ? openPopup->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (const int context = contextOf(widget))
            return context;
    }
    return kContentsContext;
}

// Other events pass to the base filter. Key events other than F1 are never consumed.
bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (!isF1(event))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so an action with F1 as its shortcut does not take the key away from the
        // control that has the focus; the key press that follows shows the help.
        event->accept();
        return true;
    }
    // Handled where the key first arrives (the window, the open menu or the control), so
    // nothing behind it sees the key again.
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* focused = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    // The watched widget is the one the key reached, so it and its window take the place of the
    // application's focus and active window.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != popup) {
        focused = widget;
        active = widget->window();
    }
    Mostrar_Ayuda(helpContextFor(popup, focused, active));
    return true;
}

// m_service is built from *m_viewer, so it relies on m_viewer being declared, and thus
// constructed, before it.
HelpInstallation::HelpInstallation()
    : m_viewer(std::make_unique<HelpWindowViewer>())
    , m_service(std::make_unique<ScopedService<HelpViewer>>(*m_viewer))
    , m_filter(std::make_unique<HelpKeyFilter>()) {
    // Without an application object no filter is installed, and the destructor removes none.
    if (qApp)
        qApp->installEventFilter(m_filter.get());
}

HelpInstallation::~HelpInstallation() {
    if (qApp)
        qApp->removeEventFilter(m_filter.get());
}

std::unique_ptr<HelpInstallation> installHelp() {
    return std::make_unique<HelpInstallation>();
}

// After the base appearance is applied, the browser and both lists take the window's font.
void HelpWindow::Aplicar_Apariencia() {
    tFormBase::Aplicar_Apariencia();
    for (QWidget* reading : {static_cast<QWidget*>(m_browser), static_cast<QWidget*>(m_contents),
                             static_cast<QWidget*>(m_index)}) {
        if (reading)
            reading->setFont(font());
    }
}

} // namespace tovik

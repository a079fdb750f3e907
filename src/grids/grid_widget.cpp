/*
 * Stacks level views under an optional tab bar and above a navigator, with one active level at a
 * time. Switching levels detaches the data set and model from the old view, attaches them to the
 * new one and rewires that view's signals. setSource rewires the data set's notifier signals.
 * Every change that can alter the shown rows ends in reportRecordCount, which refreshes the
 * navigator and emits the count, taken from recordCounter when it is set. Navigator clicks become
 * view navigation or data set refresh and bookmark calls.
 */
#include "grids/grid_widget.h"

#include "engine/data_set.h"
#include "engine/data_set_notifier.h"
#include "errors/error_reporter.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik::grids {

GridWidget::GridWidget(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
    , m_stack(new QStackedWidget(this))
    , m_navigator(new GridNavigator(this)) {
    setObjectName(QStringLiteral("Grid"));
    m_tabs->setObjectName(QStringLiteral("LevelTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Views"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_navigator);
    connect(m_tabs, &QTabBar::currentChanged, this, &GridWidget::tabChanged);
    connect(m_navigator, &GridNavigator::clicked, this, &GridWidget::navigatorClicked);
    // With no levels yet, the tab bar starts hidden.
    refreshTabs();
}

GridWidget::~GridWidget() {
    // Both connection lists are dropped so that no data set or view signal reaches the grid while
    // it is being destroyed.
    for (const QMetaObject::Connection& connection : m_dataSetConnections + m_viewConnections)
        disconnect(connection);
}

int GridWidget::addLevel(const QString& caption, GridViewBase* view) {
    m_levels.append({caption, view});
    m_stack->addWidget(view);
    {
        // The tab bar is blocked so adding a tab never switches levels by itself; the first level
        // is activated explicitly below.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->addTab(caption);
    }
    const int level = static_cast<int>(m_levels.size()) - 1;
    // Only the first level added becomes active automatically.
    if (m_active < 0)
        setActiveLevel(level);
    refreshTabs();
    return level;
}

GridViewBase* GridWidget::view(int level) const {
    return level >= 0 && level < m_levels.size() ? m_levels.at(level).view : nullptr;
}

QString GridWidget::levelCaption(int level) const {
    return level >= 0 && level < m_levels.size() ? m_levels.at(level).caption : QString();
}

void GridWidget::setLevelCaption(int level, const QString& caption) {
    if (level < 0 || level >= m_levels.size())
        return;
    m_levels[level].caption = caption;
    // Tab indices match level indices because tabs are only appended alongside levels.
    m_tabs->setTabText(level, caption);
}

void GridWidget::refreshTabs() {
    // Tabs show only when there are two or more levels.
    m_tabs->setVisible(m_levels.size() >= 2);
}

void GridWidget::setActiveLevel(int level) {
    if (level < 0 || level >= m_levels.size() || level == m_active)
        return;
    m_tabs->setCurrentIndex(level); // tabChanged does the rest
    // setCurrentIndex emits currentChanged only when the index differs. For the first level, whose
    // tab is already current from addTab, no signal comes, so tabChanged is called directly.
    if (m_active != level)
        tabChanged(level);
}

void GridWidget::tabChanged(int level) {
    if (level < 0 || level >= m_levels.size() || level == m_active)
        return;
    // The old view drops its source first, so only the active view ever holds the data set.
    if (GridViewBase* old = activeView())
        old->setSource(nullptr, nullptr);
    m_active = level;
    m_stack->setCurrentIndex(level);
    setFocusProxy(activeView()); // the keyboard goes to the rows of the level shown
    attachActive();
    Q_EMIT activeLevelChanged(level);
    reportRecordCount();
}

void GridWidget::attachActive() {
    // Signals from the previously active view are cut before the new view is wired.
    for (const QMetaObject::Connection& connection : m_viewConnections)
        disconnect(connection);
    m_viewConnections.clear();
    GridViewBase* active = activeView();
    if (!active)
        return;
    active->setSource(m_dataSet, m_model);
    m_viewConnections << connect(active, &GridViewBase::filterChanged, this,
                                 &GridWidget::reportRecordCount);
    m_viewConnections << connect(active, &GridViewBase::currentRecordChanged, this,
                                 &GridWidget::refreshNavigator);
    m_viewConnections << connect(active, &GridViewBase::settingsChanged, this, [this] {
        // Navigator visibility follows the active view's own setting whenever that view's settings
        // change.
        m_navigator->setVisible(activeView() && activeView()->navigatorVisible());
    });
    m_navigator->setVisible(active->navigatorVisible());
    m_navigator->button(NavigatorButton::Filter)->setEnabled(active->hasFilterBuilder());
}

void GridWidget::setSource(engine::DataSet* dataSet, QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_dataSetConnections)
        disconnect(connection);
    m_dataSetConnections.clear();
    // A source needs both parts: if either is null, both are stored as null.
    m_dataSet = dataSet && model ? dataSet : nullptr;
    m_model = m_dataSet ? model : nullptr;
    // A bookmark belongs to the old data set; 0 means none, which GotoBookmark skips.
    m_bookmark = 0;
    watchDataSet();
    attachActive();
    reportRecordCount();
}

// Open, refresh, post and delete change the count; the view's own rows may change with any
// row change, so the record text follows those too.
void GridWidget::watchDataSet() {
    if (!m_dataSet)
        return;
    const engine::DataSetNotifier* notifier = &m_dataSet->notifier();
    m_dataSetConnections << connect(notifier, &engine::DataSetNotifier::rowsReset, this,
                                    &GridWidget::reportRecordCount);
    m_dataSetConnections << connect(notifier, &engine::DataSetNotifier::posted, this,
                                    &GridWidget::reportRecordCount);
    m_dataSetConnections << connect(notifier, &engine::DataSetNotifier::deleted, this,
                                    &GridWidget::reportRecordCount);
    m_dataSetConnections << connect(notifier, &engine::DataSetNotifier::currentChanged, this,
                                    &GridWidget::refreshNavigator);
    m_dataSetConnections << connect(notifier, &QObject::destroyed, this,
                                    [this] { setSource(nullptr, nullptr); });
}

int GridWidget::recordCount() const {
    GridViewBase* active = activeView();
    if (!active)
        return 0;
    // recordCounter, when set, overrides the view's own count.
    if (recordCounter)
        return recordCounter(active);
    return active->shownRecordCount();
}

void GridWidget::reportRecordCount() {
    refreshNavigator();
    Q_EMIT recordCountChanged(recordCount());
}

void GridWidget::refreshNavigator() {
    GridViewBase* active = activeView();
    // When no view is active, -1 is passed as the position.
    m_navigator->setRecord(active ? active->currentPosition() : -1, recordCount());
}

void GridWidget::navigatorClicked(NavigatorButton which) {
    GridViewBase* active = activeView();
    if (!active)
        return;
    switch (which) {
    case NavigatorButton::First:
        active->navigate(NavigateStep::First);
        break;
    case NavigatorButton::PriorPage:
        active->navigate(NavigateStep::PriorPage);
        break;
    case NavigatorButton::Prior:
        active->navigate(NavigateStep::Prior);
        break;
    case NavigatorButton::Next:
        active->navigate(NavigateStep::Next);
        break;
    case NavigatorButton::NextPage:
        active->navigate(NavigateStep::NextPage);
        break;
    case NavigatorButton::Last:
        active->navigate(NavigateStep::Last);
        break;
    case NavigatorButton::Refresh:
        if (m_dataSet && m_dataSet->isOpen()) {
            // A failed refresh is reported, and the click still ends with a navigator refresh.
            const Result<void> refreshed = m_dataSet->refresh();
            if (!refreshed)
                reportFailure(refreshed.failure());
        }
        break;
    case NavigatorButton::SaveBookmark:
        if (m_dataSet && m_dataSet->isOpen())
            m_bookmark = m_dataSet->bookmark();
        break;
    case NavigatorButton::GotoBookmark:
        if (m_dataSet && m_dataSet->isOpen() && m_bookmark != 0)
            m_dataSet->gotoBookmark(m_bookmark);
        break;
    case NavigatorButton::Filter:
        active->showFilterBuilder();
        break;
    default:
        break; // the record-changing buttons are hidden
    }
    // The navigator is refreshed after every button, whether or not the record moved.
    refreshNavigator();
}

} // namespace tovik::grids

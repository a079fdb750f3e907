#pragma once

#include "grids/view_layout.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QHBoxLayout;
class QHeaderView;
class QLabel;
class QToolButton;

// The bars around a table view: the group panel above it, the footer of summaries and the
// filter bar under it.
namespace tovik::grids {

// Shows the grouped columns as buttons (a click removes that grouping) and takes column
// headers dropped on it.
class GroupPanel : public QFrame {
    Q_OBJECT
public:
    static QString placeholderText();
    explicit GroupPanel(QWidget* parent = nullptr);
    void setGroups(const QStringList& captions);

Q_SIGNALS:
    void columnDropped(int logical);
    void ungroupClicked(int place);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QLabel* m_placeholder;
    QList<QToolButton*> m_chips;
};

// One line under the rows with each column's summary text, kept under its header section.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(QHeaderView* header, QWidget* parent = nullptr);
    // Texts and alignments by logical column.
    void setTexts(const QStringList& texts, const QList<HorizontalAlignment>& alignments);
    QString text(int logical) const { return m_texts.value(logical); }
    // Columns whose summary may be chosen from the footer's menu.
    void setChoosable(const QList<bool>& choosable) { m_choosable = choosable; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void summaryChosen(int logical, tovik::grids::SummaryKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QHeaderView> m_header;
    QStringList m_texts;
    QList<HorizontalAlignment> m_alignments;
    QList<bool> m_choosable;
};

// The filter's text with a check box that switches it on and off, a button for the filter
// builder and one that clears the filter.
class FilterBar : public QFrame {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);
    void setFilter(const QString& text, bool active);
    QString text() const;
    QCheckBox* activeBox() const { return m_active; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* builderButton() const { return m_builder; }

Q_SIGNALS:
    void activeToggled(bool on);
    void clearClicked();
    void builderClicked();

private:
    QCheckBox* m_active;
    QLabel* m_text;
    QToolButton* m_builder;
    QToolButton* m_clear;
};

} // namespace tovik::grids

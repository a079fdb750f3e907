#pragma once

#include "grids/config_store.h"

#include <QHash>
#include <QPointer>

class QMainWindow;

// The grid widget and a window's toolbars as the configuration store sees them.
namespace tovik::grids {

class GridWidget;

// A grid: one stored part per level's view, named by the view.
class GridLayoutControl final : public StoredLayoutControl {
public:
    GridLayoutControl(GridWidget& grid, QString formName);

    Kind kind() const override { return Kind::Grid; }
    QString formName() const override { return m_formName; }
    int partCount() const override;
    QString partName(int part) const override;
    int itemCount(int part) const override;
    int activePart() const override;
    QString partTitle(int part) const override;
    Result<QString> layoutText(int part) const override;
    Result<void> applyLayoutText(int part, const QString& text) override;
    void activateMarkedPart() override;
    void activateFirstPart() override;
    void layoutsOpened() override;

private:
    QPointer<GridWidget> m_grid;
    QString m_formName;
    QHash<int, bool> m_marked; // level -> its stored layout marks it active
};

// A window's toolbars, stored as one part under the name given.
class ToolbarLayoutControl final : public StoredLayoutControl {
public:
    ToolbarLayoutControl(QMainWindow& window, QString managerName);

    Kind kind() const override { return Kind::Toolbars; }
    QString formName() const override;
    int partCount() const override { return 1; }
    QString partName(int) const override { return m_managerName; }
    int itemCount(int) const override;
    QString partTitle(int) const override { return m_managerName; }
    Result<QString> layoutText(int part) const override;
    Result<void> applyLayoutText(int part, const QString& text) override;

private:
    QPointer<QMainWindow> m_window;
    QString m_managerName;
};

} // namespace tovik::grids

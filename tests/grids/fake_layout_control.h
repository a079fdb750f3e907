/*
 * Gives the configuration store suites a StoredLayoutControl whose parts are in-memory ViewLayout
 * values, so what the store reads and writes can be checked without a real grid. layoutText
 * serialises a part together with the form name, and applyLayoutText parses text back into a part,
 * so a layout the store saved round-trips into views. Each callback the store makes appends a
 * short string to events in call order, and each apply also records whether the grid services were
 * active. failLayoutText makes every read fail, for the error paths.
 */
#pragma once

#include "grids/config_store.h"
#include "grids/grid_services_state.h"
#include "grids/layout_text.h"

#include <QStringList>

// A grid (or another control) whose parts are view layouts kept in memory, for the suites of the
// configuration store and its windows.
namespace tovik::test {

using namespace tovik::grids;

// Columns are named Col0, Col1 ... over fields f0, f1 ..., with positions in order; widths and
// captions keep the ColumnLayout defaults, which the suites compare against after a restore.
inline ViewLayout designLayout(const QString& name, int columns, ViewKind kind = ViewKind::Table) {
    ViewLayout view;
    view.viewName = name;
    view.kind = kind;
    for (int i = 0; i < columns; ++i) {
        ColumnLayout column;
        column.name = QStringLiteral("Col%1").arg(i);
        column.fieldName = QStringLiteral("f%1").arg(i);
        column.position = i;
        view.columns.append(column);
    }
    return view;
}

// Each of its parts is a view layout; it notes what the store does to it.
class FakeControl final : public StoredLayoutControl {
public:
    // chart is what isChart reports to the store; a chart part still has columns in its layout.
    struct View {
        ViewLayout layout;
        bool chart = false;
    };
    Kind controlKind = Kind::Grid;
    QString form = QStringLiteral("FormX");
    QList<View> views;
    int active = 0;
    bool failLayoutText = false;
    // What happened, in order: "apply View", "refresh View", "begin View" ...
    QStringList events;
    // One entry per applyLayoutText call, taken before parsing, so a call whose text fails to
    // parse is still recorded.
    QList<bool> servicesActiveWhileApplying;

    Kind kind() const override { return controlKind; }
    QString formName() const override { return form; }
    int partCount() const override { return int(views.size()); }
    QString partName(int part) const override { return views.at(part).layout.viewName; }
    bool isChart(int part) const override { return views.at(part).chart; }
    int itemCount(int part) const override { return int(views.at(part).layout.columns.size()); }
    int activePart() const override { return active; }
    QString partTitle(int part) const override {
        return QStringLiteral("Title of ") + partName(part);
    }
    Result<QString> layoutText(int part) const override {
        if (failLayoutText)
            return fail(QStringLiteral("No layout."));
        return serialiseViewLayout(form, views.at(part).layout);
    }
    // On a parse failure the failure is returned and neither the layout nor events change. Only a
    // successful apply logs "apply" plus the part name, read after the layout is replaced.
    Result<void> applyLayoutText(int part, const QString& text) override {
        servicesActiveWhileApplying.append(gridServices().active);
        const auto parsed = parseViewLayout(text);
        if (!parsed)
            return parsed.failure();
        views[part].layout = parsed->layout;
        events.append(QStringLiteral("apply ") + partName(part));
        return {};
    }
    void refreshData(int part) override {
        events.append(QStringLiteral("refresh ") + partName(part));
    }
    void beginRestore(int part) override {
        events.append(QStringLiteral("begin ") + partName(part));
    }
    void endRestore(int part) override { events.append(QStringLiteral("end ") + partName(part)); }
    void activateMarkedPart() override { events.append(QStringLiteral("marked")); }
    void activateFirstPart() override { events.append(QStringLiteral("first")); }
    void updateCaptions() override { events.append(QStringLiteral("captions")); }

    // A substring filter, so only the apply entries are kept, in their order.
    QStringList applied() const { return events.filter(QStringLiteral("apply ")); }
    // Reads one stored column width; the part and the column must both exist.
    int width(int part, int column = 0) const {
        return views.at(part).layout.columns.at(column).width;
    }
};

} // namespace tovik::test

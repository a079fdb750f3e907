#pragma once

#include "engine/data_set_model.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "grids/grid_table_view.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <tuple>

// A small table of sites shown in a grid: names with capitals and accents, groups with a blank,
// amounts, and a password column that a grid must never show.
namespace tovik::test {

inline const QByteArray kGridKey = QByteArrayLiteral("grid test key");

inline engine::TableSchema sitesSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"sNombre", FieldType::String, 50, {}, false},
                     {"sGrupo", FieldType::String, 30, {}, false},
                     {"nImporte", FieldType::Integer, 0, {}, false},
                     {"sClave", FieldType::String, 30, {}, false}};
    return schema;
}

// Name, group, amount, password; in Id order.
inline QList<std::tuple<QString, QVariant, QVariant, QString>> siteRows() {
    return {{"Alpha", "Bank", 10, "pw-alpha-1"},     {"bravo", "Mail", 5, "pw-bravo-2"},
            {"Charlie", "Bank", 7, "pw-charlie-3"},  {"Ñandú", QVariant(), 3, "pw-nandu-4"},
            {"delta", "Mail", 12, "pw-delta-5"},     {"Échelle", "Bank", 1, "pw-echelle-6"},
            {"Alpha two", "Mail", 10, "pw-alpha-7"}, {"Omega", "Bank", QVariant(), "pw-omega-8"}};
}

inline QList<grids::ColumnDesign> siteColumns() {
    QList<grids::ColumnDesign> columns(4);
    columns[0] = {"ColName", "sNombre", "Name", 140};
    columns[0].searchable = true;
    columns[1] = {"ColGroup", "sGrupo", "Group", 100};
    columns[2] = {"ColAmount", "nImporte", "Amount", 110, grids::HorizontalAlignment::Right};
    columns[3] = {"ColPassword", "sClave", "Password", 100};
    columns[3].protectedValues = true;
    return columns;
}

// The table made and opened, with an item model over it.
struct SiteTable {
    SiteTable()
        : database(session, "Db", dir.path())
        , table(database, "BdSitios") {
        session.addPassword(kGridKey);
        ok = engine::Session::createTableFile(dir.path(), "BdSitios", sitesSchema(), kGridKey)
                 .ok() &&
             table.open().ok();
        for (const auto& [name, group, amount, password] : siteRows()) {
            ok = ok && table.append().ok() && table.setValue(u"sNombre", name).ok() &&
                 table.setValue(u"sGrupo", group).ok() &&
                 table.setValue(u"nImporte", amount).ok() &&
                 table.setValue(u"sClave", password).ok() && table.post().ok();
        }
        table.first();
        model = std::make_unique<engine::DataSetModel>(table);
    }

    // The names of the rows a view shows, in the order shown.
    QStringList shownNames(const grids::GridTableView& view) const {
        QStringList names;
        const int field = table.fieldIndex(u"sNombre");
        for (const int row : view.rowModel()->shownSourceRows())
            names << table.valueAt(row, field).toString();
        return names;
    }

    QString nameAt(int row) const {
        return table.valueAt(row, table.fieldIndex(u"sNombre")).toString();
    }

    QTemporaryDir dir;
    engine::Session session;
    engine::Database database;
    engine::Table table;
    std::unique_ptr<engine::DataSetModel> model;
    bool ok = false;
};

} // namespace tovik::test

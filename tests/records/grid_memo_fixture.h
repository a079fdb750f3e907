#pragma once

#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "records/grid_memo.h"
#include "test_support.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// A table of records with a site list, a window with a host panel for the list editor and a
// line edit beside it to move the focus to, and the clipboard, dialogs and desktop of the test.
namespace tovik::test {

inline const QByteArray kGridMemoKey("grid memo test key");

class GridMemoFixture {
public:
    // One record per stored list, in order.
    explicit GridMemoFixture(const QStringList& lists) {
        engine::TableSchema schema;
        schema.fields = {{"Id", engine::FieldType::AutoInc, 0, {}, false},
                         {"sNombre", engine::FieldType::String, 50, {}, false},
                         {"mPasswords", engine::FieldType::Memo, 0, {}, false}};
        ok = engine::Session::createTableFile(dir.path(), "BdPpal", schema, kGridMemoKey).ok();
        session.addPassword(kGridMemoKey);
        ok = ok && table.open().ok();
        for (const QString& list : lists) {
            ok = ok && table.append().ok() &&
                 table.setValue(u"sNombre", QStringLiteral("record")).ok() &&
                 table.setValue(u"mPasswords", list).ok() && table.post().ok();
        }
        table.first();
        auto* layout = new QVBoxLayout(&window);
        host = new QWidget(&window);
        host->setObjectName(QStringLiteral("PanelPasswords"));
        other = new QLineEdit(&window);
        layout->addWidget(host);
        layout->addWidget(other);
        window.resize(600, 300);
    }

    // The site list over the table, its access check answering `allow`.
    tGridMemo& create(GridMemoSetup setup = siteListSetup()) {
        setup.accessCheck = [this] {
            ++checks;
            return allow;
        };
        setup.changed = [this] { ++changes; };
        grid = std::make_unique<tGridMemo>(host, table, std::move(setup));
        return *grid;
    }

    QString stored() const { return table.value(u"mPasswords").toString(); }

    bool ok = true;
    QTemporaryDir dir;
    engine::Session session;
    engine::Database database{session, "Db", dir.path()};
    engine::Table table{database, "BdPpal"};
    FakeClipboard clipboard;
    RecordingShellOpener opener;
    ScriptedDialogs dialogs;
    ScopedService<DialogService> dialogScope{dialogs};
    SecretClipboard guard;
    ScopedService<SecretClipboard> guardScope{guard};
    bool allow = true;
    int checks = 0;
    int changes = 0;
    QWidget window;
    QWidget* host = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<tGridMemo> grid;
};

} // namespace tovik::test

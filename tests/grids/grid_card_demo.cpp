// A window to look at: a card view over a small table of records beside a table of every cell
// editor. With --bench it measures a card view in grid mode over 100 000 rows instead.
#include "engine/data_set_model.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "grids/grid_card_view.h"
#include "grids/grid_item_delegate.h"
#include "grids/grid_look.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace tovik;
using namespace tovik::grids;

namespace {

// The password the demo table file is created under; the session is given the same one, so the
// table can be opened.
const QByteArray kKey("demo key");

// Fields of the record table behind the cards; cardColumns and fillRecords use these names.
engine::TableSchema demoSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"sNombre", FieldType::String, 60, {}, false},
                     {"sUsuario", FieldType::String, 40, {}, false},
                     {"pGrupo", FieldType::Integer, 0, {}, false},
                     {"mNotas", FieldType::Memo, 0, {}, false},
                     {"Imagen", FieldType::Blob, 0, {}, false},
                     {"FechaCreacion", FieldType::DateTime, 0, {}, false},
                     {"fPrueba", FieldType::Boolean, 0, {}, false}};
    return schema;
}

// A 96 x 64 picture in the given colour with one large white letter, saved as JPG bytes for the
// Imagen blob field.
QByteArray badge(const QColor& colour, const QString& letter) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, letter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Group ids with their captions, so pGrupo shows as a lookup both in the cards and in the editor
// table.
const QList<LookupItem> kGroups = {
    {1, QStringLiteral("Banks")}, {2, QStringLiteral("Mail")}, {3, QStringLiteral("Shopping")}};

// Appends 24 records by cycling through the six samples, so each sample appears four times. The
// results of setValue are ignored; only a failed append or post stops the fill and returns false.
bool fillRecords(engine::Table& records) {
    struct Sample {
        const char* name;
        const char* user;
        int group;
        const char* notes;
        QColor colour;
        bool sample;
    };
    const QList<Sample> samples = {
        {"Northwind Savings", "j.rivera", 1, "Card ending 4421.\nBranch: Harbour Street.",
         QColor(38, 110, 170), false},
        {"Post & Parcel Mail", "jrivera", 2, "", QColor(200, 90, 40), true},
        {"Green Grocer Online", "", 3, "Delivery on Thursdays.", QColor(60, 140, 70), false},
        {"City Library", "reader-2231", 0, "", QColor(), false},
        {"Harbour Credit Union", "rivera.j", 1,
         "Two-step sign-in with the phone.\nSecurity questions kept in the safe.\nCall centre "
         "opens at 8.",
         QColor(120, 70, 150), false},
        {"Mountain Outfitters", "", 3, "", QColor(), false},
    };
    for (int i = 0; i < 24; ++i) {
        const Sample& s = samples.at(i % samples.size());
        if (!records.append().ok())
            return false;
        // Only the first pass keeps the bare names; later copies get their index, so record 6 is
        // "Northwind Savings 6".
        const QString name = i < samples.size() ? QString::fromUtf8(s.name)
                                                : QStringLiteral("%1 %2").arg(s.name).arg(i);
        (void)records.setValue(u"sNombre", name);
        // An empty user or notes string, group 0 and an invalid colour leave their fields unset,
        // so some cards show blank values and no picture.
        if (*s.user)
            (void)records.setValue(u"sUsuario", QString::fromUtf8(s.user));
        if (s.group > 0)
            (void)records.setValue(u"pGrupo", s.group);
        if (*s.notes)
            (void)records.setValue(u"mNotas", QString::fromUtf8(s.notes));
        if (s.colour.isValid())
            (void)records.setValue(u"Imagen", badge(s.colour, name.left(1)));
        (void)records.setValue(u"FechaCreacion",
                               QDateTime(QDate(2024, 1 + i % 12, 1 + i), QTime(9 + i % 8, 15)));
        (void)records.setValue(u"fPrueba", s.sample);
        // The creation date varies with i: month 1 + i % 12, and day 1 + i, which is at most 24,
        // so every date is valid.
        if (!records.post().ok())
            return false;
    }
    return true;
}

// Builds seven card columns, each named "col" plus its field; only sNombre is searchable and only
// sUsuario is protected.
QList<ColumnDesign> cardColumns() {
    const auto column = [](const char* field, const char* caption, EditorKind kind,
                           bool secret = false) {
        ColumnDesign design;
        design.name = QStringLiteral("col") + QString::fromLatin1(field);
        design.fieldName = QString::fromLatin1(field);
        design.caption = QString::fromLatin1(caption);
        design.editor = kind;
        design.protectedValues = secret;
        design.searchable = QByteArray(field) == "sNombre";
        return design;
    };
    return {column("sNombre", "Name", EditorKind::Text),
            column("sUsuario", "User", EditorKind::Text, true),
            column("pGrupo", "Group", EditorKind::Lookup),
            column("FechaCreacion", "Created", EditorKind::Date),
            column("fPrueba", "Sample", EditorKind::Check),
            column("mNotas", "Notes", EditorKind::Memo),
            column("Imagen", "Picture", EditorKind::Image)};
}

// Every editor kind, one column each, in a table.
QTableView* editorTable(QStandardItemModel& model, GridItemDelegate& delegate, QWidget* parent) {
    const QList<ColumnDesign> columns = cardColumns();
    // Indexes into cardColumns, giving Name, Notes, Sample, Created, Group and Picture in that
    // order; the values in rows below follow it.
    const QList<int> shown = {0, 5, 4, 3, 2, 6};
    model.setColumnCount(shown.size());
    model.setRowCount(3);
    for (int c = 0; c < shown.size(); ++c) {
        const ColumnDesign& design = columns.at(shown.at(c));
        model.setHeaderData(c, Qt::Horizontal, design.caption);
        // Every column gets the same settings; lookupItems has an effect only where the design is
        // a lookup.
        CellSettings settings;
        settings.lookupItems = kGroups;
        settings.maxLength = 60;
        delegate.setColumn(c, design, settings);
    }
    const QList<QList<QVariant>> rows = {
        {"Northwind Savings", "Card ending 4421.", true,
         QDateTime(QDate(2024, 3, 14), QTime(9, 30)), 1, badge(QColor(38, 110, 170), "N")},
        {"Post & Parcel Mail", "Two lines\nof notes", false,
         QDateTime(QDate(2024, 7, 2), QTime(18, 5)), 2, badge(QColor(200, 90, 40), "P")},
        {"City Library", "", QVariant(), QVariant(), 3, QVariant()},
    };
    // Values are set with EditRole. The third row leaves the check, date and picture as null
    // variants, so the empty editors can be seen.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            model.setData(model.index(r, c), rows.at(r).at(c), Qt::EditRole);
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("Editors"));
    table->setModel(&model);
    // The delegate belongs to main, not to the table; main declares it before the window, so it is
    // destroyed after the view.
    table->setItemDelegate(&delegate);
    // Rows 52 high leave room for two lines of notes and for the picture.
    table->verticalHeader()->setDefaultSectionSize(52);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 140);
    table->setColumnWidth(1, 170);
    table->setColumnWidth(2, 60);
    table->setColumnWidth(3, 130);
    table->setColumnWidth(4, 100);
    table->setAlternatingRowColors(true);
    return table;
}

// A model of 100 000 rows and two columns whose cells are built only when asked for; the bench
// times the card view over it.
class BigModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 100000;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Counts every call, whatever the role, so asked shows how many values the view really
        // requests. The counter is mutable because data is const.
        ++asked;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return QStringLiteral("Record %1 / %2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        // The headers name the fields of the two card columns, so the view can match its columns
        // to the model.
        return role == Qt::DisplayRole ? QVariant(section == 0 ? "sNombre" : "sUsuario")
                                       : QVariant();
    }
    mutable qint64 asked = 0;
};

// Times three phases with one timer: showing the view, jumping to the last card with End, and 200
// repaints while the horizontal bar moves across its range. restart returns one phase's time and
// starts the next.
int bench() {
    BigModel model;
    GridCardView view;
    view.setColumns({cardColumns().at(0), cardColumns().at(1)});
    view.setGridMode(true);
    QElapsedTimer timer;
    timer.start();
    // Only the model is given, with no table behind it.
    view.setSource(nullptr, &model);
    view.resize(1000, 700);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QCoreApplication::processEvents();
    const qint64 shown = timer.restart();
    view.listView()->setFocus();
    QTest::keyClick(view.listView(), Qt::Key_End);
    view.listView()->viewport()->repaint();
    const qint64 toEnd = timer.restart();
    QScrollBar* bar = view.listView()->horizontalScrollBar();
    for (int i = 0; i < 200; ++i) {
        // Steps of maximum / 200; with a maximum of 1000 the bar goes to 0, 5, 10 ... 995.
        bar->setValue(bar->maximum() * i / 200);
        view.listView()->viewport()->repaint();
    }
    const qint64 scrolled = timer.elapsed();
    std::printf("100000 cards: shown in %lld ms, End in %lld ms, 200 scroll steps painted in %lld "
                "ms; %lld values asked\n",
                static_cast<long long>(shown), static_cast<long long>(toEnd),
                static_cast<long long>(scrolled), static_cast<long long>(model.asked));
    return 0;
}

} // namespace

// Without --bench, builds an encrypted table in a temporary folder, fills it, and shows cards over
// it above a table of cell editors until the window is closed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--bench")))
        return bench();

    // The folder and its table file are deleted when main returns.
    QTemporaryDir folder;
    if (!engine::Session::createTableFile(folder.path(), "BdPpal", demoSchema(), kKey).ok())
        return 1;
    engine::Session session;
    session.addPassword(kKey);
    engine::Database database(session, "Db", folder.path());
    engine::Table records(database, "BdPpal");
    // A failure in creating, opening or filling ends the demo with 1 before any window is shown.
    if (!records.open().ok() || !fillRecords(records))
        return 1;
    // Makes a record other than the first current, so the current card is not the top one.
    records.moveTo(4);
    engine::DataSetModel model(records);

    QStandardItemModel editorModel;
    GridItemDelegate editorDelegate;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Cards and cell editors"));
    auto* layout = new QVBoxLayout(&window);
    auto* cardsTitle = new QLabel(QStringLiteral("Card view"), &window);
    GridCardView cards(&window);
    cards.setColumns(cardColumns());
    CellSettings groups;
    groups.lookupItems = kGroups;
    // Without these settings the Group field would have no captions for its stored ids.
    cards.setCellSettings(QStringLiteral("pGrupo"), groups);
    cards.setSource(&records, &model);
    layout->addWidget(cardsTitle);
    layout->addWidget(&cards, 3);

    auto* editorsTitle = new QLabel(QStringLiteral("Cell editors"), &window);
    QTableView* table = editorTable(editorModel, editorDelegate, &window);
    layout->addWidget(editorsTitle);
    layout->addWidget(table, 2);
    applyGridLook(cards);
    applyGridLook(*table);

    window.resize(1260, 880);
    window.move(10, 10);
    window.show();
    window.activateWindow();
    cards.listView()->setFocus();
    // Two editors open, to see them.
    table->openPersistentEditor(editorModel.index(1, 1));
    table->openPersistentEditor(editorModel.index(0, 3));
    return app.exec();
}

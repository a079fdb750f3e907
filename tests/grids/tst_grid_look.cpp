/*
 * Checks that gridLookFrom turns appearance settings into a GridLook and that applyGridLook puts
 * it on both a QTableView driven by a GridItemDelegate and a GridCardView. The checks cover the
 * cell font, header or caption font, text and base colours, and each delegate's bold flag.
 */
#include "grids/grid_card_view.h"
#include "grids/grid_item_delegate.h"
#include "grids/grid_look.h"
#include "options/appearance_settings.h"
#include "options/options_record.h"

#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace tovik;
using namespace tovik::grids;

class TestGridLook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appliesTheOptions_data();
    void appliesTheOptions();
};

void TestGridLook::appliesTheOptions_data() {
    QTest::addColumn<quint32>("gridColour");
    QTest::addColumn<bool>("boldGrids");
    QTest::addColumn<QColor>("background"); // invalid: the palette's own
    // Colours are 0x00BBGGRR: 0x00E0F0FF has FF red, F0 green and E0 blue, giving QColor(255, 240,
    // 224). kNoColour leaves the palette's base unchanged.
    QTest::newRow("coloured, bold") << quint32(0x00E0F0FF) << true << QColor(255, 240, 224);
    QTest::newRow("white, plain") << quint32(0x00FFFFFF) << false << QColor(Qt::white);
    QTest::newRow("no colour") << quint32(opt::kNoColour) << false << QColor();
}

void TestGridLook::appliesTheOptions() {
    QFETCH(quint32, gridColour);
    QFETCH(bool, boldGrids);
    QFETCH(QColor, background);
    AppearanceSettings settings;
    // The text colour 0x000080 has 80 in the red byte, hence QColor(128, 0, 0) below.
    settings.gridFont = {QStringLiteral("DejaVu Sans"), 11, 0, 0x000080, 1};
    settings.gridHeaderFont = {QStringLiteral("DejaVu Sans"), 9, FontRecord::Bold, 0, 1};
    settings.gridColour = gridColour;
    settings.boldGrids = boldGrids;
    const GridLook look = gridLookFrom(settings, QFont());

    QStandardItemModel model(2, 2);
    QTableView table;
    auto* delegate = new GridItemDelegate(&table);
    table.setModel(&model);
    table.setItemDelegate(delegate);
    // Taken before the look is applied, to compare against in the no-colour case.
    const QColor baseBefore = table.palette().color(QPalette::Base);
    GridCardView cards;

    applyGridLook(table, look);
    applyGridLook(cards, look);

    QCOMPARE(table.font().pointSize(), 11);
    QCOMPARE(table.palette().color(QPalette::Text), QColor(128, 0, 0)); // 0x00BBGGRR
    QCOMPARE(table.horizontalHeader()->font().pointSize(), 9);
    QVERIFY(table.horizontalHeader()->font().bold());
    QCOMPARE(table.palette().color(QPalette::Base), background.isValid() ? background : baseBefore);
    if (background.isValid())
        QVERIFY(table.palette().color(QPalette::AlternateBase).value() < background.value());
    QCOMPARE(delegate->boldImportant(), boldGrids);

    QCOMPARE(cards.listView()->font().pointSize(), 11);
    QCOMPARE(cards.captionFont().pointSize(), 9);
    QCOMPARE(cards.cellDelegate().boldImportant(), boldGrids);
}

QTEST_MAIN(TestGridLook)
#include "tst_grid_look.moc"

// Shows the site-list editor over a record with two sites being edited, for a look at it.
#include "grid_memo_fixture.h"
#include "records/grid_memo_form.h"
#include "records/grid_memo_rows.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

using namespace tovik;

// Exits with 1 if building the table failed or the record cannot be put in edit state, which is
// what makes the list editable here.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::GridMemoFixture fixture(
        {QStringLiteral("Online banking\rhttps://bank.example.com/login\rana.perez\rs3cret!x\r\r"
                        "Card services\rcards.example.com\ranap\rletmein12\r4321\r")});
    if (!fixture.ok || !fixture.table.edit().ok())
        return 1;
    fixture.window.setWindowTitle(QStringLiteral("Edit Protected Site"));
    auto* label =
        new QLabel(QStringLiteral("&Internet addresses with access passwords"), &fixture.window);
    // The label goes above the host panel, and setBuddy makes its & shortcut move the focus to the
    // host.
    static_cast<QVBoxLayout*>(fixture.window.layout())->insertWidget(0, label);
    label->setBuddy(fixture.host);
    QPalette palette = fixture.host->palette();
    palette.setColor(QPalette::Window, Qt::white);
    fixture.host->setPalette(palette);
    fixture.host->setAutoFillBackground(true);
    fixture.other->setPlaceholderText(QStringLiteral("Notes"));
    tGridMemo& grid = fixture.create();
    grid.setFixedColumnColour(QColor(0xE8, 0xEE, 0xF7));
    fixture.window.resize(640, 260);
    fixture.window.show();
    grid.grid()->setFocus();
    // Row 1, column 2 is the second site's address, so no protected cell is current at start.
    grid.grid()->setCurrentIndex(grid.form()->rows()->index(1, 2));
    // With --menu, the context menu opens at the current cell's centre 300 ms after start, once
    // the window is laid out. visualRect gives the cell in viewport coordinates, and these are
    // mapped to the screen.
    if (app.arguments().contains(QStringLiteral("--menu")))
        QTimer::singleShot(300, [&grid] {
            const QRect cell = grid.grid()->visualRect(grid.grid()->currentIndex());
            grid.form()->showMenu(grid.grid()->viewport()->mapToGlobal(cell.center()));
        });
    return app.exec();
}

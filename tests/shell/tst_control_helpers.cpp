/*
 * Tests the widget helpers: the Enter handler on combo boxes, font records passed between widgets,
 * bytes and captions, and the read-only and focus colours. It also covers enabling a window's
 * controls, showing items, saving and restoring column layouts, choosing a folder into an edit,
 * the toolbar gradient and the list selection colour. Helpers that refuse a second install report
 * it through the dialog service, so those tests scope ScriptedDialogs and check the recorded
 * message.
 */
#include "shell/control_helpers.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

using namespace tovik;

namespace {

// The Base palette colour, the background an edit paints, which is the colour the read-only and
// focus helpers change.
QColor baseOf(const QWidget* widget) {
    return widget->palette().color(QPalette::Base);
}

// Sends the focus event straight to the widget, so the helpers react without the window being
// shown or the widget really taking focus.
void focus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// A view of four columns over a model, 400 pixels wide.
struct FourColumns {
    FourColumns()
        : model(3, 4) {
        view.setModel(&model);
        view.resize(400, 200);
    }
    // Declared before the view, so the view is destroyed first and never holds a model that is
    // gone.
    QStandardItemModel model;
    QTableView view;
    QHeaderView& header() { return *view.horizontalHeader(); }
};

} // namespace

class TestControlHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterInComboRunsItsHandlerAndStops_data();
    void enterInComboRunsItsHandlerAndStops();
    void secondEnterHandlerIsRefused();
    void fontsRoundTrip_data();
    void fontsRoundTrip();
    void fontShownAndReadBack_data();
    void fontShownAndReadBack();
    void readOnlyLookAppliesAndGoes();
    void focusColourFollowsTheFocus();
    void enablingLeavesTextsAndTheContainer();
    void showingAnItem();
    void columnMemoryRoundTrip();
    void columnMemoryNeedsTheSameColumns();
    void chosenFolderGoesIntoTheEdit();
    void toolbarGradient();
    void listSelectionColour();
};

void TestControlHelpers::enterInComboRunsItsHandlerAndStops_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("key");
    QTest::newRow("list only, Return") << false << int(Qt::Key_Return);
    QTest::newRow("editable, Return") << true << int(Qt::Key_Return);
    QTest::newRow("editable, keypad Enter") << true << int(Qt::Key_Enter);
}

// In an editable combo the key goes to its line edit, so the key click targets that edit. The
// handler must run once and consume the key: the dialog stays open and result() stays 0, so it was
// neither accepted nor rejected, though OK is the default button.
void TestControlHelpers::enterInComboRunsItsHandlerAndStops() {
    QFETCH(bool, editable);
    QFETCH(int, key);
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("cbGrupo"));
    combo->setEditable(editable);
    combo->addItems({QStringLiteral("Banks"), QStringLiteral("Mail")});
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // Default button, so an Enter that got past the handler would accept the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(combo);
    layout->addWidget(ok);
    int ran = 0;
    QVERIFY(Instalar_Intro_Combo(combo, [&] { ++ran; }));
    dialog.show();

    QWidget* target = editable ? static_cast<QWidget*>(combo->lineEdit()) : combo;
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(ran, 1);
    // The key went no further: the dialog's default button did not close it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);

    // Other keys are the combo box's own.
    QTest::keyClick(target, Qt::Key_Down);
    QCOMPARE(ran, 1);
}

// A second install on the same combo fails, shows one error naming the control, and keeps the
// first handler. Return then runs the first handler once and the second never.
void TestControlHelpers::secondEnterHandlerIsRefused() {
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> service(dialogs);
    QComboBox combo;
    combo.setObjectName(QStringLiteral("cbPais"));
    int first = 0;
    int second = 0;
    QVERIFY(Instalar_Intro_Combo(&combo, [&] { ++first; }));
    QVERIFY(!Instalar_Intro_Combo(&combo, [&] { ++second; }));
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().kind, MessageKind::Error);
    QCOMPARE(dialogs.last().text,
             QStringLiteral("El Evento \"OnKeyPress\" ya está asignado al control \"cbPais\""));
    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
}

void TestControlHelpers::fontsRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<quint32>("colour");
    // No style, one style bit, and all four style bits together.
    QTest::newRow("plain") << "Sans Serif" << 9 << 0 << quint32(0x000000);
    QTest::newRow("bold blue") << "Serif" << 12 << int(FontRecord::Bold) << quint32(0x800000);
    QTest::newRow("every style, red") << "Monospace" << 20
                                      << int(FontRecord::Bold | FontRecord::Italic |
                                             FontRecord::Underline | FontRecord::StrikeOut)
                                      << quint32(0x0000FF);
}

void TestControlHelpers::fontsRoundTrip() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, style);
    QFETCH(quint32, colour);
    // The record is compared whole, including the trailing 1, both back from the label and again
    // through the bytes of the options record.
    const FontRecord record{name, size, static_cast<quint8>(style), colour, 1};
    QLabel label;
    Registro_A_Fuente(record, label);
    QCOMPARE(label.font().family(), name);
    QCOMPARE(Fuente_A_Registro(label), record);

    // Through the bytes of the options record as well.
    std::array<std::uint8_t, FontRecord::kSize> bytes{};
    writeFontRecord(bytes, Fuente_A_Registro(label));
    QCOMPARE(readFontRecord(bytes), record);
}

// A caption is read as a name, a comma and a size. Spaces around either part are dropped, a
// missing or non-numeric size gives 8, and a name over 50 characters is cut to 50. For example,
// "Arial ,  14 " gives Arial and 14.
void TestControlHelpers::fontShownAndReadBack_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("as shown") << " Tahoma, 10"
                              << "Tahoma" << 10;
    QTest::newRow("blanks around the size") << "Arial ,  14 "
                                            << "Arial" << 14;
    QTest::newRow("no size: 8") << "Arial"
                                << "Arial" << 8;
    QTest::newRow("a size that is no number: 8") << "Arial, big"
                                                 << "Arial" << 8;
    QTest::newRow("a name cut to 50")
        << QString(60, QLatin1Char('x')) + ", 11" << QString(50, QLatin1Char('x')) << 11;
}

void TestControlHelpers::fontShownAndReadBack() {
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(int, size);
    QPushButton button;
    button.setText(caption);
    const FontRecord read = Leer_Fuente_Control(button);
    QCOMPARE(read.name, name);
    QCOMPARE(read.size, size);

    // Shown, the record reads back whole, and the control keeps its own face.
    const QString face = button.font().family();
    // Mostrar_Fuente writes the caption as a space, the name, a comma and the size, and applies
    // the size and style but not the family. The whole record, colour included, must still read
    // back equal.
    const FontRecord shown{QStringLiteral("Tahoma"), 13, FontRecord::Italic, 0x008000, 1};
    Mostrar_Fuente(shown, button);
    QCOMPARE(button.text(), QStringLiteral(" Tahoma, 13"));
    QCOMPARE(button.font().family(), face);
    QCOMPARE(button.font().pointSize(), 13);
    QVERIFY(button.font().italic());
    QCOMPARE(Leer_Fuente_Control(button), shown);
}

// Mode 0 with flat set makes edits and nested spin boxes read-only, with the read-only colour and
// click focus, takes the edit's frame away and disables combo boxes. Mode 1 reverses each of
// these, with the editable colour and strong focus.
void TestControlHelpers::readOnlyLookAppliesAndGoes() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* group = new QGroupBox(&window);
    auto* nested = new QSpinBox(group);
    auto* combo = new QComboBox(group);

    Modo_Edicion_Controles(&window, 0, true);
    for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(nested)}) {
        QCOMPARE(baseOf(control), qColor(kReadOnlyColour));
        QCOMPARE(control->focusPolicy(), Qt::ClickFocus);
    }
    QVERIFY(edit->isReadOnly());
    QVERIFY(!edit->hasFrame());
    QVERIFY(nested->isReadOnly());
    QVERIFY(!combo->isEnabled());

    Modo_Edicion_Controles(&window, 1, true);
    QVERIFY(!edit->isReadOnly());
    QVERIFY(edit->hasFrame());
    QVERIFY(!nested->isReadOnly());
    QVERIFY(combo->isEnabled());
    QCOMPARE(baseOf(edit), qColor(kEditableColour));
    QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);

    // Without flat the frame is left as it is; any other mode changes only the combo boxes.
    edit->setFrame(false);
    Modo_Edicion_Control(edit, 0, false);
    Modo_Edicion_Control(edit, 1, false);
    QVERIFY(!edit->hasFrame());
    // Mode 7 disables the combo box that mode 1 had enabled, and leaves the edit editable.
    Modo_Edicion_Control(combo, 7, false);
    QVERIFY(!combo->isEnabled());
    Modo_Edicion_Control(edit, 7, false);
    QVERIFY(!edit->isReadOnly());

    // Colouring with 2 gives nested spin boxes and combo boxes the secondary colour.
    Colorear_Controles(&window, 2);
    QCOMPARE(baseOf(nested), qColor(kSecondaryColour));
    QCOMPARE(baseOf(combo), qColor(kSecondaryColour));
}

// The focus colours reach nested edits too. Focus in paints the given colour, and focus out
// restores what the edit had before, which is the editable colour once Modo_Edicion_Control has
// set it. Read-only and disabled edits keep their colour on focus.
void TestControlHelpers::focusColourFollowsTheFocus() {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* group = new QGroupBox(&window);
    auto* second = new QLineEdit(group);
    auto* locked = new QLineEdit(&window);
    locked->setReadOnly(true);
    auto* disabled = new QLineEdit(&window);
    const QColor plain = baseOf(first);
    const Colour focused = 0xC0FFC0;
    Instalar_Colores_Foco(&window, focused);

    focus(first, QEvent::FocusIn);
    QCOMPARE(baseOf(first), qColor(focused));
    focus(first, QEvent::FocusOut);
    QCOMPARE(baseOf(first), plain);

    // A nested edit too; the read-only look set by the window comes back after the focus.
    Modo_Edicion_Control(second, 1, false);
    focus(second, QEvent::FocusIn);
    QCOMPARE(baseOf(second), qColor(focused));
    focus(second, QEvent::FocusOut);
    QCOMPARE(baseOf(second), qColor(kEditableColour));

    focus(locked, QEvent::FocusIn);
    QCOMPARE(baseOf(locked), plain);
    disabled->setEnabled(false);
    const QColor greyed = baseOf(disabled);
    focus(disabled, QEvent::FocusIn);
    QCOMPARE(baseOf(disabled), greyed);
}

// With false, check boxes, buttons and lists at any depth are disabled, while the window, the page
// control, the group box, labels, line edits and table views stay enabled; true enables again
// those that false disabled.
void TestControlHelpers::enablingLeavesTextsAndTheContainer() {
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("One"));
    auto* check = new QCheckBox(page);
    auto* group = new QGroupBox(page);
    auto* button = new QPushButton(group);
    auto* label = new QLabel(group);
    auto* edit = new QLineEdit(group);
    auto* grid = new QTableView(page);
    auto* list = new QListWidget(&window);

    Habilitar_Controles(&window, false);
    QVERIFY(window.isEnabled());
    QVERIFY(tabs->isEnabled());
    QVERIFY(group->isEnabled());
    QVERIFY(!check->isEnabled());
    QVERIFY(!button->isEnabled());
    QVERIFY(!list->isEnabled());
    QVERIFY(label->isEnabled());
    QVERIFY(edit->isEnabled());
    QVERIFY(grid->isEnabled());

    Habilitar_Controles(&window, true);
    QVERIFY(check->isEnabled());
    QVERIFY(button->isEnabled());
    QVERIFY(list->isEnabled());
}

// Hiding disables too, for actions and widgets alike, and showing an action enables it again. The
// button sits in a shown window, so isVisible reflects the call.
void TestControlHelpers::showingAnItem() {
    QAction action;
    Mostrar_Elemento(&action, false);
    QVERIFY(!action.isVisible());
    QVERIFY(!action.isEnabled());
    Mostrar_Elemento(&action, true);
    QVERIFY(action.isVisible());
    QVERIFY(action.isEnabled());
    QWidget window;
    auto* button = new QPushButton(&window);
    window.show();
    Mostrar_Elemento(button, false);
    QVERIFY(!button->isVisible());
    QVERIFY(!button->isEnabled());
}

// Display order 3, 0, 1, 2 puts logical section 1 at position 2. The saved widths and visibility
// are indexed by display position, so position 2 holds 90 and hidden. After writing, the first
// byte of the record is 1.
void TestControlHelpers::columnMemoryRoundTrip() {
    FourColumns before;
    before.header().moveSection(3, 0); // display order 3, 0, 1, 2
    before.header().resizeSection(0, 140);
    before.header().resizeSection(2, 60);
    before.header().resizeSection(1, 90);
    before.header().hideSection(1);
    const ColumnLayout layout = Guardar_Columnas_Grid(before.header());
    QVERIFY(layout.stored);
    QCOMPARE(layout.count, 4);
    // Reading the width of the hidden column left it hidden.
    QVERIFY(before.header().isSectionHidden(1));
    QCOMPARE(layout.widths[2], std::int16_t(90));
    QVERIFY(!layout.visible[2]);

    // Kept as bytes by the caller, read back whole.
    std::array<std::uint8_t, ColumnLayout::kRecordSize> bytes{};
    writeColumnLayout(bytes, layout);
    QCOMPARE(bytes[0], std::uint8_t(1));
    QCOMPARE(readColumnLayout(bytes), layout);

    FourColumns after;
    // Restoring into a fresh view puts back the order, the widths and the hidden state; the hidden
    // section gets its 90 back once it is shown.
    Restaurar_Columnas_Grid(readColumnLayout(bytes), after.header());
    for (int position = 0; position < 4; ++position)
        QCOMPARE(after.header().logicalIndex(position), before.header().logicalIndex(position));
    QCOMPARE(after.header().sectionSize(0), 140);
    QCOMPARE(after.header().sectionSize(2), 60);
    QVERIFY(after.header().isSectionHidden(1));
    QVERIFY(!after.header().isSectionHidden(3));
    after.header().showSection(1);
    QCOMPARE(after.header().sectionSize(1), 90);
}

// A four-column layout restored into a five-column view changes nothing: position 0 still shows
// section 0, and its width stays the view's default.
void TestControlHelpers::columnMemoryNeedsTheSameColumns() {
    FourColumns before;
    before.header().moveSection(3, 0);
    before.header().resizeSection(0, 150);
    const ColumnLayout layout = Guardar_Columnas_Grid(before.header());

    QStandardItemModel five(2, 5);
    QTableView other;
    other.setModel(&five);
    // Read before restoring, to show the width is unchanged afterwards.
    const int width = other.horizontalHeader()->sectionSize(0);
    Restaurar_Columnas_Grid(layout, *other.horizontalHeader());
    QCOMPARE(other.horizontalHeader()->logicalIndex(0), 0);
    QCOMPARE(other.horizontalHeader()->sectionSize(0), width);

    // A record never stored changes nothing either.
    FourColumns fresh;
    Restaurar_Columnas_Grid(ColumnLayout{}, fresh.header());
    QCOMPARE(fresh.header().logicalIndex(0), 0);
}

// Elegir_Carpeta asks the chooser with the title, the start folder and the edit's window as owner.
// An empty answer is a cancel. A path to a file brings one warning with the path after two
// carriage returns. Only an existing folder is written into the edit, and only then does the call
// return true.
void TestControlHelpers::chosenFolderGoesIntoTheEdit() {
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> service(dialogs);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QFile file(temp.filePath(QStringLiteral("notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget window;
    auto* edit = new QLineEdit(QStringLiteral("/before"), &window);
    QString answer;
    QStringList asked;
    QList<QWidget*> owners;
    // Returns whatever answer holds when it is called, so each step sets answer first, and it
    // records every question and owner it gets.
    const FolderChooser chooser = [&](QWidget* parent, const QString& title, const QString& start) {
        asked << title << start;
        owners << parent;
        return answer;
    };

    // Cancelled: nothing changes.
    QVERIFY(!Elegir_Carpeta(QStringLiteral("Folder of the pictures"), temp.path(), edit, chooser));
    QCOMPARE(asked, (QStringList{QStringLiteral("Folder of the pictures"), temp.path()}));
    QCOMPARE(edit->text(), QStringLiteral("/before"));

    // A file is not a folder: a warning, and nothing is written.
    answer = file.fileName();
    QVERIFY(!Elegir_Carpeta(QStringLiteral("Folder"), temp.path(), edit, chooser));
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().kind, MessageKind::Warning);
    QCOMPARE(dialogs.last().text,
             QStringLiteral("The following file is not a folder:\r\r") + file.fileName());
    QCOMPARE(edit->text(), QStringLiteral("/before"));

    answer = temp.path();
    QVERIFY(Elegir_Carpeta(QStringLiteral("Folder"), QString(), edit, chooser));
    QCOMPARE(edit->text(), temp.path());
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(owners, (QList<QWidget*>{&window, &window, &window}));
}

// With the gradient on, the top row is 0xF4F4F4 and each lower row is darker than the one above,
// ending within 2 of 0xC3C3C3 in red, the colour Oscurecer_Color gives for 0. Turning gradients
// off for the window brings back the style's own painting. Degradar_Barra with false returns false
// with no message, and a second install with true is refused with an error naming the toolbar.
void TestControlHelpers::toolbarGradient() {
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> service(dialogs);
    QWidget window;
    auto* toolbar = new QToolBar(&window);
    toolbar->setObjectName(QStringLiteral("dxBarPrincipal"));
    toolbar->setMovable(false);
    // 40 pixels tall, so the loop checks 39 rows, each darker than the row above.
    toolbar->setGeometry(0, 0, 200, 40);
    QVERIFY(Degradar_Barra(toolbar, true));

    const QImage painted = toolbar->grab().toImage();
    QCOMPARE(painted.pixelColor(100, 0), qColor(0xF4F4F4));
    // One band a pixel, darker going down, towards 0xC3C3C3 (the last band stops one step short).
    for (int y = 1; y < 40; ++y)
        QVERIFY(painted.pixelColor(100, y).red() < painted.pixelColor(100, y - 1).red());
    QCOMPARE(Oscurecer_Color(0xF4F4F4, 0), Colour(0xC3C3C3));
    QVERIFY(painted.pixelColor(100, 39).red() - 0xC3 <= 2);

    // Off, the toolbar paints as its style would.
    setGradientToolbars(&window, false);
    QVERIFY(toolbar->grab().toImage().pixelColor(100, 39) != qColor(0xC3C3C3));

    QVERIFY(!Degradar_Barra(toolbar, false));
    QCOMPARE(dialogs.count(), 0);
    QVERIFY(!Degradar_Barra(toolbar, true));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("Error: dxBarPrincipal.OnCustomDraw ya está asignado"));
}

// Installing the list painter sets the inactive highlight to the given colour with white text; a
// second install is refused with an error naming the list.
void TestControlHelpers::listSelectionColour() {
    test::ScriptedDialogs dialogs;
    const ScopedService<DialogService> service(dialogs);
    QListWidget list;
    list.setObjectName(QStringLiteral("lbSkins"));
    const QColor selection(0x80, 0x90, 0xA0);
    QVERIFY(Instalar_Dibujo_Lista(&list, selection));
    QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::Highlight), selection);
    QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::HighlightedText),
             QColor(Qt::white));
    QVERIFY(!Instalar_Dibujo_Lista(&list, Qt::red));
    QCOMPARE(dialogs.last().text,
             QStringLiteral("El Evento \"OnDrawItem\" ya está asignado al control \"lbSkins\""));
}

QTEST_MAIN(TestControlHelpers)
#include "tst_control_helpers.moc"

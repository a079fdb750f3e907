/*
 * Tests tFormBase, the base that program windows mix in. It translates a window once on its first
 * show unless the window opts out, runs show and close hooks in a fixed order, and applies the
 * form, edit and grid fonts from the options. It also gives a default help context and saves and
 * restores window bounds. SampleWindow adds each hook's name to events so the order can be
 * compared. MarkingTranslator is installed as the WindowTranslator, overwrites texts and counts
 * its calls. init gives every test a fresh data folder, reset options and position saving switched
 * on, so nothing carries over between tests.
 */
#include "grids/grid_table_view.h"
#include "options/options_store.h"
#include "options/window_positions.h"
#include "shell/form_base.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// A window of the program at its smallest: a caption, a label and an edit.
class SampleWindow : public QDialog, public tFormBase {
public:
    explicit SampleWindow(const QString& name)
        : QDialog(nullptr)
        , tFormBase(this) {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Designed caption"));
        label = new QLabel(QStringLiteral("Designed text"), this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edNombre"));
        resize(320, 200);
    }

    QStringList events;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;

    // Records the event, then calls the base so the fonts are still applied.
    void Aplicar_Apariencia() override {
        events << QStringLiteral("appearance");
        tFormBase::Aplicar_Apariencia();
    }

protected:
    void firstShow() override { events << QStringLiteral("first show"); }
    void closing() override { events << QStringLiteral("closing"); }
    // Logged before the dialog's own show handling, so "own show" marks where the window's own
    // show work falls relative to the base's appearance step.
    void showEvent(QShowEvent* event) override {
        events << QStringLiteral("own show");
        QDialog::showEvent(event);
    }
};

// Puts "Translated" in front of every label of the window, and counts its calls.
class MarkingTranslator final : public WindowTranslator {
public:
    int calls = 0;
    void translate(QWidget& window) override {
        ++calls;
        window.setWindowTitle(QStringLiteral("Translated caption"));
        // findChildren searches all descendants, so nested labels are changed too.
        for (QLabel* label : window.findChildren<QLabel*>())
            label->setText(QStringLiteral("Translated text"));
    }
};

} // namespace

class TestFormBase : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDirectorioDatosPrograma(m_dir->path());
        optionsStore().reset();
        setWindowPositionsSaved(true);
    }

    void translatedOnceUnlessIgnored_data() {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("translated") << false;
        QTest::newRow("keeps its design texts") << true;
    }

    void translatedOnceUnlessIgnored() {
        QFETCH(bool, ignore);
        MarkingTranslator translator;
        const ScopedService<WindowTranslator> installed(translator);
        SampleWindow window(QStringLiteral("FormSample"));
        window.fIgnorarIdioma = ignore;
        QVERIFY(!window.fPresentada());
        // Showing twice proves that translation happens only on the first show; the second show
        // must not call the translator again.
        for (int showing = 0; showing < 2; ++showing) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.hide();
        }
        QVERIFY(window.fPresentada());
        QCOMPARE(window.fTraducido(), !ignore);
        QCOMPARE(translator.calls, ignore ? 0 : 1);
        QCOMPARE(window.windowTitle(), ignore ? QStringLiteral("Designed caption")
                                              : QStringLiteral("Translated caption"));
        QCOMPARE(window.label->text(),
                 ignore ? QStringLiteral("Designed text") : QStringLiteral("Translated text"));
    }

    void hooksRunInOrder_data() {
        QTest::addColumn<bool>("fontsBefore");
        QTest::addColumn<QStringList>("events");
        // The first show alone adds "first show". With fFuentesAntes set, "appearance" comes
        // before "own show" on every show; otherwise it comes after. Each close adds "closing".
        QTest::newRow("look before the window's own show")
            << true << QStringList{"first show", "appearance", "own show", "closing",
                                   "appearance", "own show",   "closing"};
        QTest::newRow("look after the window's own show")
            << false << QStringList{"first show", "own show",   "appearance", "closing",
                                    "own show",   "appearance", "closing"};
    }

    void hooksRunInOrder() {
        QFETCH(bool, fontsBefore);
        QFETCH(QStringList, events);
        SampleWindow window(QStringLiteral("FormSample"));
        window.fFuentesAntes = fontsBefore;
        for (int showing = 0; showing < 2; ++showing) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // close rather than hide, so the closing hook runs on every pass.
            window.close();
        }
        QCOMPARE(window.events, events);
    }

    void editsTakeTheEditFont() {
        // The form font is 11 points and the edit font 13 points bold. The label must keep the
        // form font, and only the edit takes the bold 13-point font.
        optionsRecord().set(opt::rFontForms,
                            FontRecord{QStringLiteral("DejaVu Sans"), 11, 0, 0, 1});
        optionsRecord().set(opt::rFontEdicion,
                            FontRecord{QStringLiteral("DejaVu Serif"), 13, FontRecord::Bold, 0, 1});
        SampleWindow window(QStringLiteral("FormSample"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.font().pointSize(), 11);
        QCOMPARE(window.label->font().pointSize(), 11);
        QCOMPARE(window.edit->font().pointSize(), 13);
        QVERIFY(window.edit->font().bold());
        QVERIFY(!window.label->font().bold());
    }

    // With no help context set, the window reports 10; a value set before show (2470) is kept, not
    // replaced.
    void helpContextDefaultsToTen() {
        SampleWindow plain(QStringLiteral("FormSample"));
        QCOMPARE(plain.property(kHelpContextProperty).toInt(), 10);
        SampleWindow own(QStringLiteral("FormOwn"));
        own.setProperty(kHelpContextProperty, 2470);
        own.show();
        QCOMPARE(own.property(kHelpContextProperty).toInt(), 2470);
    }

    // Rows must take the 14-point grid font, and headers the 9-point bold header font.
    void gridsTakeTheGridFonts() {
        optionsRecord().set(opt::rFontCabeceraGrids,
                            FontRecord{QStringLiteral("DejaVu Sans"), 9, FontRecord::Bold, 0, 1});
        optionsRecord().set(opt::rFontGrids,
                            FontRecord{QStringLiteral("DejaVu Sans"), 14, 0, 0, 1});
        SampleWindow window(QStringLiteral("FormSample"));
        auto* grid = new grids::GridTableView(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QHeaderView*> headers = grid->findChildren<QHeaderView*>();
        QVERIFY(!headers.isEmpty());
        // The header's parent widget is the item view showing the rows, whose font is checked
        // next.
        auto* rows = qobject_cast<QAbstractItemView*>(headers.first()->parentWidget());
        QVERIFY(rows);
        QCOMPARE(rows->font().pointSize(), 14);
        QCOMPARE(headers.first()->font().pointSize(), 9);
        QVERIFY(headers.first()->font().bold());
    }

    // A window without a parent keeps its bounds in the position file; they come back only while
    // the option is on, and never for a window that opts out.
    void positionSavedAndRestored_data() {
        QTest::addColumn<bool>("optionOn");
        QTest::addColumn<bool>("excluded");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("restored");
        QTest::newRow("option on") << true << false << true << true;
        QTest::newRow("option off: saved, not restored") << false << false << true << false;
        QTest::newRow("excluded window") << true << true << false << false;
    }

    void positionSavedAndRestored() {
        QFETCH(bool, optionOn);
        QFETCH(bool, excluded);
        QFETCH(bool, saved);
        QFETCH(bool, restored);
        optionsRecord().set(opt::fPosicionVentanas, optionOn);
        const QRect moved(140, 120, 360, 240);
        {
            SampleWindow window(QStringLiteral("FormSample"));
            window.fSinPosicion = excluded;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The bounds are changed after the window is exposed, so what is saved at close is the
            // moved geometry.
            window.setGeometry(moved);
            window.close();
        }
        // Only the size is compared, here and below, not the position.
        const std::optional<SavedPosition> stored = restorePosition(QStringLiteral("FormSample"));
        QCOMPARE(stored.has_value(), saved);
        if (saved)
            QCOMPARE(stored->bounds.size(), moved.size());

        SampleWindow again(QStringLiteral("FormSample"));
        again.fSinPosicion = excluded;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // The size comes back only when the row expects a restore, e.g. not when the option is
        // off, even though the bounds were saved.
        QCOMPARE(again.size() == moved.size(), restored);
    }

    void switchedOffSavingKeepsNothing() {
        // With saving switched off, closing a window must leave nothing in the position file.
        setWindowPositionsSaved(false);
        SampleWindow window(QStringLiteral("FormSample"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
        QVERIFY(!restorePosition(QStringLiteral("FormSample")));
    }

    // A modal window with no parent, opened while nothing else of the program shows, comes to the
    // front; the base's work leaves it modal and visible.
    void modalWindowOfAHiddenProgramComesForward() {
        SampleWindow window(QStringLiteral("FormSample"));
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Activation happens asynchronously, so QTRY_COMPARE retries until the window becomes the
        // active one or the wait times out.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&window));
        window.close();
    }
};

QTEST_MAIN(TestFormBase)
#include "tst_form_base.moc"

/*
 * Qt Test suite for the options dialog (TFormOpciones), which drives its controls by object name
 * and checks the results. Before each test, init builds a fresh data folder, opens the module,
 * reads the options and writes them back, and installs a scripted new-password prompt. cleanup
 * removes that prompt before the folder goes. Most tests open the dialog through openDialog,
 * change controls, and end with OK, Escape or reject. They then compare the dialog's outcome, the
 * raw options file, the in-memory options record, and whether the main table opens under a given
 * password. Two tests call the value-mapping and font-choice functions directly, with no window.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "options/options_defaults.h"
#include "options/options_dialog_values.h"
#include "options/options_store.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/form_opciones.h"
#include "shell/form_opciones_dialog.h"
#include "table_keys_fixture.h"
#include "test_support.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tovik;
using namespace Qt::StringLiterals;

namespace {

// The password put in force by givePassword before a test opens the dialog.
const QString kOldPassword = u"Antigua1"_s;
// The password the scripted new-password prompt hands to the dialog. The tests expect it to take
// effect only on OK.
const QString kNewPassword = u"Nueva123"_s;

// Answers the dialog's "new password" prompt with a scripted answer and counts how often it was
// asked.
class ScriptedNewPassword final : public NewPasswordEntry {
public:
    // When empty, ask returns no value, so the prompt gives the dialog nothing.
    std::optional<QString> answer;
    // Read by cancelPutsEverythingBack, which expects exactly one prompt.
    int asked = 0;
    std::optional<SecretBytes> ask() override {
        ++asked;
        if (!answer)
            return std::nullopt;
        // The answer is handed over as its UTF-8 bytes wrapped in secret storage.
        return secretUtf8(*answer);
    }
};

// The rows of the main table when the password (empty: none) opens it; -1 when it does not.
qint64 mainRowsUnder(const QString& password) {
    // Opens the main table kBdPpal in the program's database folder and counts its rows. Tests
    // compare the count under the old, the new and no password to see which one encrypts the
    // table.
    return test::rowsUnder(Directorio_Bases_Datos(), kBdPpal, password);
}

// Looks up a control by object name. A missing name is logged before null is returned, so a
// renamed control shows up in the test output.
template <class T>
T* child(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no control named %s", name);
    return found;
}

// A record with a different value in every field the dialog shows, so that two fields mixed up
// do not pass for one another.
OptionsRecord distinctRecord() {
    using namespace opt;
    // Starting from the defaults makes any field not set below hold the same value on both sides
    // of the round trip.
    OptionsRecord o;
    Opciones_Defecto(o, DisplayMetrics{});
    // One counter runs through both loops. The first loop sets a field true on even counts: the
    // first field gets 1, so false, and fBarraEstado gets 2, so true. The second loop goes on at
    // 15 and sets odd counts true, so its first field is true. Neighbouring switches thus differ.
    int next = 0;
    for (const BoolField f :
         {fBotonera, fBarraEstado, fShowHint, fIconizarInicio, fPosicionVentanas, fWrapToolBars,
          fVerTabsInfo, fCambiarVentanaInfo, fConfirmarBorrar, fTextoUsrCabInformes, fAvisarBackup,
          fClaveGeneral, fClaveOpciones, fClavePasswords})
        o.set(f, ++next % 2 == 0);
    for (const BoolField f :
         {fNombresBotones, fBarraModulosAbiertos, fPresentarNavegadorInicio, fBarraTareas,
          fParamVentanas, fGridsBold, fPanelTitulo, fMaximizarMemos, fVerRegBorrar,
          fTextoUsrPieInformes, fClaveRestaurar, fClaveSeguridad, fClaveCampos})
        o.set(f, ++next % 2 == 1);
    // Each enumerated and numeric field gets a value of its own, so two of them mixed up would not
    // compare equal.
    o.set(iPosBotonera, quint8{3});
    o.set(iSkin, 2);
    o.set(iVentanaIni, 2);
    o.set(iEdicionLookup, 2);
    o.set(iFiltroLookup, 1);
    o.set(sTextoUsrCabInformes, u"Cabecera");
    o.set(sTextoUsrPieInformes, u"Pie");
    o.set(sDirBackup, u"/copias");
    o.set(iInicioProg, quint8{2});
    o.set(iDiasBackup, 33);
    o.set(iMinutosClavePasswords, quint8{7});
    o.set(iMinutosClaveCampos, quint8{8});
    o.set(idleLockMinutes, quint8{9});
    // Each font takes the current size, then the counter moves on, and the style, colour and
    // charset use the new value. For the first font: name Face8, size 8, style 9 % 16 = 9, colour
    // 9 * 0x10101 = 0x090909, charset 9. The fonts run from Face8 to Face15.
    int size = 8;
    for (const FontField f : {rFontGrids, rFontForms, rFontEdicion, rFontInfo, rFontEdicionMemo,
                              rFontCabeceraGrids, rFontMemoImp, rFontImp}) {
        FontRecord font;
        font.name = u"Face%1"_s.arg(size);
        font.size = size++;
        font.style = static_cast<quint8>(size % 16);
        font.colour = static_cast<quint32>(size * 0x10101);
        font.charset = static_cast<quint8>(size);
        o.set(f, font);
    }
    // The colour is added to before it is stored, so the first colour field gets 0x112131, the
    // next 0x122232, and so on.
    quint32 colour = 0x102030;
    for (const ColourField f :
         {cTextoResaltado, cGrids, cEspecialGrids, cCamposConFoco, cControlesInfo})
        o.set(f, colour += 0x010101);
    return o;
}

// Answers the security page's prompt with the password, noting what of the page could be seen
// behind the prompt.
class PeekingEntry final : public PasswordEntry {
public:
    explicit PeekingEntry(const QWidget& dialog)
        : m_dialog(dialog) {}
    std::optional<SecretBytes> ask(const QString&) override {
        // Counts the security page's children that are visible at the moment the prompt is asked,
        // not after it returns.
        const QWidget* page = m_dialog.findChild<QWidget*>(QStringLiteral("SecurityPage"));
        for (const QWidget* part : page->findChildren<QWidget*>())
            seenBehind += part->isVisible() ? 1 : 0;
        ++asked;
        return SecretBytes::copyOf(kOldPassword.toUtf8());
    }
    int asked = 0;
    int seenBehind = 0;

private:
    // Held by reference, so the dialog must outlive this entry. In the test the entry is declared
    // after the form and is destroyed first.
    const QWidget& m_dialog;
};

} // namespace

class TestOptionsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void valuesGoBackToTheirOwnFields();
    void minutes_data();
    void minutes();
    void fontDialogChoices_data();
    void fontDialogChoices();

    void okWritesTheOptionsFile();
    void cancelPutsEverythingBack();
    void optionsPromptRefusedOpensNothing();
    void securityPagePrompt_data();
    void securityPagePrompt();
    void securityPageHiddenBehindItsPrompt();
    void reopensOnTheLastPageUsed_data();
    void reopensOnTheLastPageUsed();
    void fontFieldsShowTheFontInUse();
    void promptsExcludeEachOther_data();
    void promptsExcludeEachOther();
    void enabledStatesFollowTheirSwitches();
    void deletionWarningOnlyWhenTheUserUnchecksBoth();
    void defaultsKeepThePasswordAndSecurity();
    void settingAPasswordReencryptsOnOk_data();
    void settingAPasswordReencryptsOnOk();
    void failedPasswordChangeKeepsTheOldOne();
    void removingThePassword();

private:
    // Sets the program password through the data module and writes the options file.
    void givePassword(const QString& password);
    // Returns the dialog shown and open on the given page. With no page, the dialog picks the page
    // itself.
    std::unique_ptr<TFormOpciones> openDialog(std::optional<OptionsPage> page = {});
    // The options file as raw bytes on disk, separate from the in-memory record.
    QByteArray optionsFile() const { return test::readFile(m_data->optionsPath()); }

    std::unique_ptr<test::DataFolderFixture> m_data;
    ScriptedNewPassword m_newPassword;
    // Kept in a pointer so that cleanup can end the registration before the data folder is
    // destroyed.
    std::unique_ptr<ScopedService<NewPasswordEntry>> m_newPasswordScope;
};

// Qt Test calls this before every test function on the same object, so every member is rebuilt
// here.
void TestOptionsDialog::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_data->openModule());
    bool upgraded = false;
    bool obsolete = false;
    // Reading and writing once leaves an options file on disk that matches the in-memory record.
    // Tests that compare the file before and after depend on this.
    QVERIFY(Leer_Opciones(upgraded, obsolete).ok());
    QVERIFY(Grabar_Opciones().ok());
    // Clears the answer and count left over from the previous test before the prompt is registered
    // again.
    m_newPassword = ScriptedNewPassword();
    m_newPasswordScope = std::make_unique<ScopedService<NewPasswordEntry>>(m_newPassword);
}

// The prompt registration is removed first, while the fixture it belongs beside still exists.
void TestOptionsDialog::cleanup() {
    m_newPasswordScope.reset();
    m_data.reset();
}

// Puts a program password in force through the fixture, then writes the options file to match.
void TestOptionsDialog::givePassword(const QString& password) {
    const Result<void> set = m_data->setProgramPassword(password);
    QVERIFY2(set.ok(), qPrintable(set.message()));
    QVERIFY(Grabar_Opciones().ok());
    // Forgets the message boxes shown so far, so a test's later checks on count() and last() see
    // only its own dialogs.
    m_data->dialogs.clear();
}

// Builds the dialog over the fixture's data module.
std::unique_ptr<TFormOpciones> TestOptionsDialog::openDialog(std::optional<OptionsPage> page) {
    auto form = std::make_unique<TFormOpciones>(*m_data->module());
    // The font and colour pickers are replaced with ones that choose nothing, so no modal dialog
    // blocks a test. Tests that need a choice replace them again after opening.
    form->chooseFont = [](QWidget*, const QFont&, bool) -> std::optional<QFont> {
        return std::nullopt;
    };
    form->chooseColour = [](QWidget*, const QColor&) -> std::optional<QColor> {
        return std::nullopt;
    };
    form->present(page);
    form->show();
    return form;
}

// Loads a record into the dialog's values and saves them back into a default record. The result
// must equal the source field for field, which distinctRecord makes a real check.
void TestOptionsDialog::valuesGoBackToTheirOwnFields() {
    const OptionsRecord original = distinctRecord();
    OptionsRecord written;
    Opciones_Defecto(written, DisplayMetrics{});
    saveOptionsValues(loadOptionsValues(original), written);
    QVERIFY(written == original);
}

// Each row gives the text typed in all three minute edits, the byte expected in the file, and the
// text the dialog shows when loaded from that file. For example, 0 is stored as 1, while an empty
// or non-numeric entry is stored as 10.
void TestOptionsDialog::minutes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownNextTime");
    QTest::newRow("a number") << "25" << 25 << "25";
    QTest::newRow("zero stores one") << "0" << 1 << "1";
    QTest::newRow("empty stores ten") << "" << 10 << "10";
    QTest::newRow("not a number stores ten") << "x" << 10 << "10";
    QTest::newRow("the largest two digits") << "99" << 99 << "99";
}

// Through the dialog: what is typed in each minute edit reaches its byte of the options file.
void TestOptionsDialog::minutes() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shownNextTime);
    // A password in force enables the password group on the security page, which is where the
    // minute edits sit.
    givePassword(kOldPassword);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);
    // The idle lock is switched on because, read back with 0 minutes, it counts as off.
    child<QCheckBox>(*form, "chbIdleLock")->setChecked(true);
    for (const char* name :
         {"edMinutosClavePasswords", "edMinutosClaveCampos", "edIdleLockMinutes"})
        child<QLineEdit>(*form, name)->setText(typed); // the validator keeps a user to digits
    form->BtnAceptarClick();
    QVERIFY(form->outcome().accepted);

    // A separate store reads the file from disk, so the check does not just see the dialog's
    // in-memory record.
    OptionsStore written(m_data->optionsPath());
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(written.Leer_Opciones(upgraded, obsolete).ok());
    for (const opt::ByteField field :
         {opt::iMinutosClavePasswords, opt::iMinutosClaveCampos, opt::idleLockMinutes})
        QCOMPARE(int(written.record().get(field)), stored);
    // Loading the written record again gives the texts the dialog would show on its next opening.
    const SecurityValues shown = loadOptionsValues(written.record()).security;
    QCOMPARE(shown.navigatorMinutes, shownNextTime);
    QCOMPARE(shown.fieldsMinutes, shownNextTime);
    QCOMPARE(shown.idleLockMinutes, shownNextTime);

    // Out of range in the file: shown as 10; an idle lock of 0 is off.
    OptionsRecord odd = written.record();
    // 150 is above the two-digit range and 0 below it, and both are expected to load as 10.
    odd.set(opt::iMinutosClavePasswords, quint8{150});
    odd.set(opt::iMinutosClaveCampos, quint8{0});
    odd.set(opt::idleLockMinutes, quint8{0});
    const SecurityValues oddShown = loadOptionsValues(odd).security;
    QCOMPARE(oddShown.navigatorMinutes, u"10"_s);
    QCOMPARE(oddShown.fieldsMinutes, u"10"_s);
    QVERIFY(!oddShown.idleLock);
    QCOMPARE(oddShown.idleLockMinutes, u"10"_s);
}

// Each row gives the picker kind and the size and style chosen, then the size and style expected.
// A Full font takes the chosen style. A NoEffects font keeps the current underline and drops the
// chosen strike-out, but still takes bold. A Report font is expected within 8 to 10 points: 14
// gives 10 and 6 gives 8, with underline kept from the current font.
void TestOptionsDialog::fontDialogChoices_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("chosenSize");
    QTest::addColumn<int>("chosenStyle");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("style");
    const int bold = FontRecord::Bold;
    const int underline = FontRecord::Underline;
    const int strike = FontRecord::StrikeOut;
    // The current font is underlined, 9 points.
    QTest::newRow("screen font: every effect chosen")
        << int(FontChoiceKind::Full) << 12 << (bold | strike) << 12 << (bold | strike);
    QTest::newRow("memo font: effects stay as they were")
        << int(FontChoiceKind::NoEffects) << 12 << (bold | strike) << 12 << (bold | underline);
    QTest::newRow("report font: too large")
        << int(FontChoiceKind::Report) << 14 << bold << 10 << (bold | underline);
    QTest::newRow("report font: too small")
        << int(FontChoiceKind::Report) << 6 << 0 << 8 << underline;
}

void TestOptionsDialog::fontDialogChoices() {
    QFETCH(int, kind);
    QFETCH(int, chosenSize);
    QFETCH(int, chosenStyle);
    QFETCH(int, size);
    QFETCH(int, style);
    // The current and chosen fonts differ in colour and charset. The expected result keeps the
    // current colour (0x800000) and charset 0, and takes its name from the chosen font.
    const FontRecord current{u"Arial"_s, 9, FontRecord::Underline, 0x800000, 0};
    const FontRecord chosen{u"DejaVu Sans"_s, chosenSize, static_cast<quint8>(chosenStyle), 0, 1};
    const FontRecord result = chosenFont(current, chosen, static_cast<FontChoiceKind>(kind));
    QCOMPARE(result.name, u"DejaVu Sans"_s);
    QCOMPARE(result.size, size);
    QCOMPARE(int(result.style), style);
    QCOMPARE(result.colour, 0x800000u); // the dialog chooses no colour
    QCOMPARE(int(result.charset), 0);
}

void TestOptionsDialog::okWritesTheOptionsFile() {
    // Changes one switch, one text and one font and colour field, then presses OK with the mouse.
    // The test then checks the written file byte by byte.
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::General);
    const bool statusBar = optionsRecord().get(opt::fBarraEstado);
    child<QCheckBox>(*form, "chbBarraEstado")->setChecked(!statusBar);
    child<QCheckBox>(*form, "chbTextoUsrCabInformes")->setChecked(true);
    child<QLineEdit>(*form, "edTextoUsrCabInformes")->setText(u"Private: do not copy"_s);
    int fontDialogs = 0;
    // Counts font-picker openings. The effects flag the dialog passes decides italic here.
    form->chooseFont = [&](QWidget*, const QFont& initial, bool effects) -> std::optional<QFont> {
        ++fontDialogs;
        QFont chosen = initial;
        chosen.setFamily(u"DejaVu Serif"_s);
        chosen.setPointSize(11);
        chosen.setItalic(effects);
        return chosen;
    };
    form->chooseColour = [](QWidget*, const QColor&) -> std::optional<QColor> {
        return QColor(0x12, 0x34, 0x56);
    };
    // Tabbing through the page opens nothing: a dialog on entering would trap the keyboard.
    child<QTabWidget>(*form, "PageControl")->setCurrentIndex(int(OptionsPage::Appearance));
    // The window is made active so that setFocus really gives the field focus, which the next
    // check needs.
    QApplication::setActiveWindow(form.get());
    child<QLineEdit>(*form, "edFontGrids")->setFocus();
    QVERIFY(child<QLineEdit>(*form, "edFontGrids")->hasFocus());
    QCOMPARE(fontDialogs, 0);
    // Only a click opens the picker, once. The field then shows the chosen family and size after a
    // leading space.
    QTest::mouseClick(child<QLineEdit>(*form, "edFontGrids"), Qt::LeftButton);
    QCOMPARE(fontDialogs, 1);
    QCOMPARE(child<QLineEdit>(*form, "edFontGrids")->text(), u" DejaVu Serif, 11"_s);
    // Return in a colour field opens the colour picker, which answers 0x12, 0x34, 0x56.
    QTest::keyClick(child<QLineEdit>(*form, "edColorGrids"), Qt::Key_Return);
    QTest::mouseClick(child<QPushButton>(*form, "BtnAceptar"), Qt::LeftButton);

    QVERIFY(form->outcome().accepted);
    QVERIFY(!form->outcome().passwordChanged);
    QVERIFY(!form->outcome().skinChanged);
    QVERIFY(form->isHidden());
    const QByteArray file = optionsFile();
    // The file always has the record's fixed size.
    QCOMPARE(file.size(), OptionsRecord::kSize);
    QCOMPARE(bool(file.at(opt::fBarraEstado.offset)), !statusBar);
    QCOMPARE(file.at(opt::fTextoUsrCabInformes.offset), char(1));
    // The string is stored after a length byte. "Private: do not copy" has 20 characters, so the
    // byte is 0x14, and 1 + 20 = 21 bytes are compared.
    QCOMPARE(file.mid(opt::sTextoUsrCabInformes.offset, 21), "\x14Private: do not copy"_ba);
    QVERIFY(file.mid(opt::rFontGrids.offset, FontRecord::kSize).contains("DejaVu Serif"));
    // The colour is stored little-endian with red first: bytes 12 34 56 00.
    QCOMPARE(file.mid(opt::cGrids.offset, 4), "\x12\x34\x56\x00"_ba); // 0x00BBGGRR
    // After OK, the in-memory record and the file must be byte for byte the same.
    QCOMPARE(optionsRecord().toByteArray(), file);
}

void TestOptionsDialog::cancelPutsEverythingBack() {
    // Snapshots of the file, the record and the palette, checked again after Escape.
    const QByteArray fileBefore = optionsFile();
    const OptionsRecord recordBefore = optionsRecord();
    const QColor windowColour = QApplication::palette().color(QPalette::Window);
    m_newPassword.answer = kNewPassword;
    // Two yes answers are queued: one for restoring the default fonts and one for the question
    // asked after a new password.
    m_data->dialogs.answer({true, true}); // defaults: yes; security question: yes
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::General);
    form->chooseFont = [](QWidget*, const QFont& initial, bool) -> std::optional<QFont> {
        QFont chosen = initial;
        chosen.setPointSize(20);
        return chosen;
    };

    child<QCheckBox>(*form, "chbBarraEstado")->click();
    // A skin takes effect on the palette as soon as it is chosen, so cancelling must undo it.
    child<QComboBox>(*form, "cbSkins")->setCurrentIndex(2); // previewed at once
    QVERIFY(QApplication::palette().color(QPalette::Window) != windowColour);
    form->BtnInicializarFuentesClick(); // into the record at once
    // Clicking the field now opens a picker that returns a 20-point font.
    QTest::mouseClick(child<QLineEdit>(*form, "edFontForms"), Qt::LeftButton);
    child<QTabWidget>(*form, "PageControl")->setCurrentIndex(int(OptionsPage::Security));
    // Chooses kNewPassword, which enables the password group but is not yet in force.
    form->BtnPasswordClick();
    QCOMPARE(m_newPassword.asked, 1);
    QVERIFY(child<QGroupBox>(*form, "gbPassword")->isEnabled());
    // Escape rejects the dialog.
    QTest::keyClick(form.get(), Qt::Key_Escape);

    QVERIFY(form->isHidden());
    QVERIFY(!form->outcome().accepted);
    QCOMPARE(optionsFile(), fileBefore);
    QVERIFY(optionsRecord() == recordBefore);
    QCOMPARE(QApplication::palette().color(QPalette::Window), windowColour);
    // No password is in force, and the main table still opens without one and not under the new
    // password.
    QVERIFY(!Hay_Password_Programa());
    QVERIFY(mainRowsUnder({}) >= 0);
    QCOMPARE(mainRowsUnder(kNewPassword), -1);
}

void TestOptionsDialog::optionsPromptRefusedOpensNothing() {
    givePassword(kOldPassword);
    // Set only in memory, so the prompt for the options is asked.
    optionsRecord().set(opt::fClaveOpciones, true);
    // The prompt is answered first with a wrong password and then refused.
    m_data->entry.answers = {u"wrong"_s, std::nullopt};
    bool shown = false;
    // Were the dialog shown, it would be closed again at once. The timer ends with the test.
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    // A zero-length timer fires once the event loop runs. Any modal dialog's exec would run that
    // loop, so the timer would catch the dialog.
    closer.start(0);
    const OptionsDialogOutcome outcome = Mostrar_Opciones(nullptr, *m_data->module());
    QVERIFY(!outcome.accepted);
    QVERIFY(!shown);
    // value(0) gives an empty string when no prompt was asked, so the comparison fails rather than
    // crashes.
    QCOMPARE(m_data->entry.captions.value(0), u"Access to program options"_s);
}

void TestOptionsDialog::securityPagePrompt_data() {
    QTest::addColumn<bool>("right");
    QTest::newRow("refused: the previous page again") << false;
    QTest::newRow("the right password: the page, asked once") << true;
}

void TestOptionsDialog::securityPagePrompt() {
    QFETCH(bool, right);
    givePassword(kOldPassword);
    // Only the security page asks for a password. The options themselves open without one.
    optionsRecord().set(opt::fClaveSeguridad, true);
    {
        // The page shown last in the run is the one to go back to.
        const std::unique_ptr<TFormOpciones> earlier = openDialog(OptionsPage::Startup);
        earlier->reject();
    }
    // One wrong answer, then either the right password or a refusal.
    m_data->entry.answers = {u"wrong"_s, right ? std::optional(kOldPassword) : std::nullopt};
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);

    QCOMPARE(m_data->entry.captions.value(0), u"Access to security options"_s);
    const OptionsPage expected = right ? OptionsPage::Security : OptionsPage::Startup;
    QCOMPARE(form->currentPage(), expected);
    // The help context the dialog sets follows the page it actually shows.
    QCOMPARE(form->property(kHelpContextProperty).toInt(), right ? 4150 : 4120);
    const int asked = m_data->entry.asked();
    auto* pages = child<QTabWidget>(*form, "PageControl");
    // Leaving the page and coming back asks again only when the first prompt was refused.
    pages->setCurrentIndex(int(OptionsPage::General));
    pages->setCurrentIndex(int(OptionsPage::Security));
    QCOMPARE(m_data->entry.asked() > asked, !right); // once unlocked, it stays so
    form->reject();
}

void TestOptionsDialog::securityPageHiddenBehindItsPrompt() {
    givePassword(kOldPassword);
    // The security page asks for the password when entered.
    optionsRecord().set(opt::fClaveSeguridad, true);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::General);
    PeekingEntry entry(*form);
    // While this scope lives, the dialog's password prompt is the peeking entry.
    const ScopedService<PasswordEntry> scope(entry);
    child<QTabWidget>(*form, "PageControl")->setCurrentIndex(int(OptionsPage::Security));
    QCOMPARE(entry.asked, 1);
    // While the prompt was up, nothing on the security page was visible.
    QCOMPARE(entry.seenBehind, 0);
    QCOMPARE(form->currentPage(), OptionsPage::Security);
    QVERIFY(child<QCheckBox>(*form, "chbPasswordGeneral")->isVisible());
    form->reject();
}

void TestOptionsDialog::reopensOnTheLastPageUsed_data() {
    QTest::addColumn<bool>("securityPrompt");
    QTest::addColumn<int>("expected");
    QTest::newRow("the security page asks first: the page before it")
        << true << int(OptionsPage::Appearance);
    QTest::newRow("the security page asks nothing: the page itself")
        << false << int(OptionsPage::Security);
}

// Ctrl+O asks for no page: the dialog opens where it was left, never on a password prompt.
void TestOptionsDialog::reopensOnTheLastPageUsed() {
    QFETCH(bool, securityPrompt);
    QFETCH(int, expected);
    givePassword(kOldPassword);
    optionsRecord().set(opt::fClaveSeguridad, securityPrompt);
    // Leaves the dialog's remembered page at Appearance.
    openDialog(OptionsPage::Appearance)->reject();
    // One right answer, used if the security page asks.
    m_data->entry.answers = {kOldPassword};
    openDialog(OptionsPage::Security)->reject(); // the status bar's padlock
    const int askedBefore = m_data->entry.asked();
    // Asking for no page reopens where the last dialog was left. If the security page would
    // prompt, the dialog falls back to the page before it, and no prompt is asked.
    const std::unique_ptr<TFormOpciones> form = openDialog(std::nullopt);
    QCOMPARE(int(form->currentPage()), expected);
    QCOMPARE(m_data->entry.asked(), askedBefore);
    form->reject();
    // A page reached without a prompt becomes the one reopened.
    openDialog(OptionsPage::General)->reject();
    const std::unique_ptr<TFormOpciones> again = openDialog(std::nullopt);
    QCOMPARE(again->currentPage(), OptionsPage::General);
    again->reject();
}

// A family the desktop lacks: the field names the font drawn instead, and the font dialog opens
// on that same font.
void TestOptionsDialog::fontFieldsShowTheFontInUse() {
    FontRecord missing = optionsRecord().get(opt::rFontGrids);
    missing.name = QStringLiteral("No Such Family Here");
    missing.size = 11;
    optionsRecord().set(opt::rFontGrids, missing);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Appearance);
    QFont offered;
    form->chooseFont = [&offered](QWidget*, const QFont& initial, bool) -> std::optional<QFont> {
        offered = initial;
        return std::nullopt;
    };
    auto* field = child<QLineEdit>(*form, "edFontGrids");
    // The field shows the family actually drawn and the stored size, not the missing family's
    // name.
    QVERIFY(!field->text().contains(missing.name));
    QVERIFY2(field->text().endsWith(QStringLiteral(", 11")), qPrintable(field->text()));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral(" %1, 11").arg(offered.family()));
    // QFontInfo reports the family really resolved, so the picker was offered a font the desktop
    // has.
    QCOMPARE(QFontInfo(offered).family(), offered.family());
    form->reject();
}

void TestOptionsDialog::promptsExcludeEachOther_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("other");
    QTest::newRow("options prompt") << "chbPasswordOpciones"
                                    << "chbPasswordSeguridad";
    QTest::newRow("security page prompt") << "chbPasswordSeguridad"
                                          << "chbPasswordOpciones";
}

void TestOptionsDialog::promptsExcludeEachOther() {
    QFETCH(QString, clicked);
    QFETCH(QString, other);
    givePassword(kOldPassword);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);
    auto* box = form->findChild<QCheckBox*>(clicked);
    auto* otherBox = form->findChild<QCheckBox*>(other);
    // setChecked does not emit clicked, so only the click below runs the dialog's handler that
    // unchecks the other box.
    otherBox->setChecked(true);
    box->setChecked(false);
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(!otherBox->isChecked());
    box->click(); // unchecking leaves the other alone
    QVERIFY(!box->isChecked());
    QVERIFY(!otherBox->isChecked());
    form->reject();
}

void TestOptionsDialog::enabledStatesFollowTheirSwitches() {
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::General);
    auto* toolbar = child<QCheckBox>(*form, "chbBotonera");
    auto* names = child<QCheckBox>(*form, "chbNombresBotones");
    toolbar->setChecked(true);
    QVERIFY(names->isEnabled());
    // Unchecking the toolbar disables the button-names switch.
    toolbar->click();
    QVERIFY(!names->isEnabled());

    // Without a password nothing on the security page but "Enter a new password" is usable.
    auto* pages = child<QTabWidget>(*form, "PageControl");
    pages->setCurrentIndex(int(OptionsPage::Security));
    auto* password = child<QPushButton>(*form, "BtnPassword");
    QVERIFY(!child<QGroupBox>(*form, "gbPassword")->isEnabled());
    QVERIFY(!child<QPushButton>(*form, "BtnEliminarPassword")->isEnabled());
    QVERIFY(password->isEnabled());
    QCOMPARE(password->text(), u"Enter a new pass&word"_s);
    auto* lock = child<QCheckBox>(*form, "chbIdleLock");
    auto* lockMinutes = child<QLineEdit>(*form, "edIdleLockMinutes");
    // Without a password, the idle-lock minutes stay disabled even with the lock switched on.
    lock->setChecked(true);
    QVERIFY(!lockMinutes->isEnabled());

    // A password chosen (not yet in force) opens the group; each minute count follows its switch.
    m_newPassword.answer = kNewPassword;
    password->click();
    QVERIFY(child<QGroupBox>(*form, "gbPassword")->isEnabled());
    QVERIFY(lockMinutes->isEnabled());
    lock->click();
    QVERIFY(!lockMinutes->isEnabled());
    auto* fields = child<QCheckBox>(*form, "chbPasswordCampos");
    fields->setChecked(false);
    QVERIFY(!child<QLineEdit>(*form, "edMinutosClaveCampos")->isEnabled());
    fields->click();
    QVERIFY(child<QLineEdit>(*form, "edMinutosClaveCampos")->isEnabled());
    pages->setCurrentIndex(int(OptionsPage::General));
    // The test expects the password button to be disabled once another page is shown.
    QVERIFY(!password->isEnabled());
    form->reject();
}

void TestOptionsDialog::deletionWarningOnlyWhenTheUserUnchecksBoth() {
    optionsRecord().set(opt::fVerRegBorrar, false);
    optionsRecord().set(opt::fConfirmarBorrar, false);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Windows);
    // No warning arises from loading, or while either box is still checked. Only a click that
    // leaves both unchecked warns, once.
    QCOMPARE(m_data->dialogs.count(), 0); // loading both unchecked says nothing
    auto* show = child<QCheckBox>(*form, "chbVerRegBorrar");
    auto* confirm = child<QCheckBox>(*form, "chbConfirmarBorrar");
    confirm->click();
    show->click();
    QCOMPARE(m_data->dialogs.count(), 0);
    confirm->click(); // one still on
    QCOMPARE(m_data->dialogs.count(), 0);
    show->click(); // the second one off
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Warning);
    QVERIFY(m_data->dialogs.last().text.startsWith(
        u"Warning: if both deletion verification checkboxes are unchecked"_s));
    form->reject();
}

void TestOptionsDialog::defaultsKeepThePasswordAndSecurity() {
    givePassword(kOldPassword);
    OptionsRecord& o = optionsRecord();
    o.set(opt::fClaveRestaurar, true);
    o.set(opt::fClaveCampos, true);
    o.set(opt::iMinutosClaveCampos, quint8{4});
    o.set(opt::idleLockMinutes, quint8{6});
    o.set(opt::fBarraEstado, false);
    o.set(opt::iSkin, 3);
    // The leading kSecurityPartSize bytes of the record hold the password and security settings
    // that defaults must not touch.
    const QByteArray securityBefore = o.toByteArray().left(opt::kSecurityPartSize);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::General);

    // Answers yes to the confirmation, whose default button is the other answer (no).
    m_data->dialogs.answer(true);
    QTest::mouseClick(child<QPushButton>(*form, "BtnDefecto"), Qt::LeftButton);
    QCOMPARE(m_data->dialogs.last().caption, u"Assign default options"_s);
    QVERIFY(m_data->dialogs.last().defaultIsOther);
    QVERIFY(child<QCheckBox>(*form, "chbBarraEstado")->isChecked());
    // Defaults restore skin 0 from 3, so OK reports a changed skin.
    QCOMPARE(child<QComboBox>(*form, "cbSkins")->currentIndex(), 0);
    QVERIFY(child<QCheckBox>(*form, "chbPasswordCampos")->isChecked());
    QCOMPARE(child<QLineEdit>(*form, "edMinutosClaveCampos")->text(), u"4"_s);
    QCOMPARE(child<QLineEdit>(*form, "edIdleLockMinutes")->text(), u"6"_s);
    form->BtnAceptarClick();

    QVERIFY(form->outcome().accepted);
    QVERIFY(form->outcome().skinChanged);
    const QByteArray file = optionsFile();
    // The security part of the file is the same as before defaults, and the password still opens
    // the main table.
    QCOMPARE(file.left(opt::kSecurityPartSize), securityBefore);
    QVERIFY(file.at(opt::fBarraEstado.offset));
    QVERIFY(Hay_Password_Programa());
    QVERIFY(mainRowsUnder(kOldPassword) >= 0);
}

void TestOptionsDialog::settingAPasswordReencryptsOnOk_data() {
    QTest::addColumn<bool>("othersUseIt");
    QTest::newRow("others can use the computer") << true;
    QTest::newRow("nobody else uses it") << false;
}

void TestOptionsDialog::settingAPasswordReencryptsOnOk() {
    QFETCH(bool, othersUseIt);
    const qint64 rows = mainRowsUnder({});
    QVERIFY(rows >= 0);
    m_newPassword.answer = kNewPassword;
    // The answer to "Security while the program is running": a yes also turns on the fields switch
    // and the restore prompt.
    m_data->dialogs.answer(othersUseIt);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);
    int closed = 0;
    // Counts how often the open module windows are closed, which the test expects once, on OK.
    const test::ClosingModuleWindows modules([&] { ++closed; });

    QTest::mouseClick(child<QPushButton>(*form, "BtnPassword"), Qt::LeftButton);
    QCOMPARE(m_data->dialogs.last().caption, u"Security while the program is running"_s);
    QVERIFY(child<QCheckBox>(*form, "chbPasswordGeneral")->isChecked());
    QCOMPARE(child<QCheckBox>(*form, "chbPasswordCampos")->isChecked(), othersUseIt);
    QVERIFY(child<QPushButton>(*form, "BtnEliminarPassword")->isEnabled());
    QCOMPARE(child<QPushButton>(*form, "BtnPassword")->text(), u"Modify current pass&word"_s);
    // Nothing changes before OK.
    QVERIFY(!Hay_Password_Programa());
    QCOMPARE(mainRowsUnder(kNewPassword), -1);
    QCOMPARE(closed, 0);

    form->BtnAceptarClick();
    QVERIFY(form->outcome().accepted);
    QVERIFY(form->outcome().passwordChanged);
    QCOMPARE(closed, 1);
    // On OK the main table is re-encrypted: its rows open under the new password and no longer
    // without one.
    QCOMPARE(mainRowsUnder(kNewPassword), rows);
    QCOMPARE(mainRowsUnder({}), -1);
    // The in-memory password matches the form built from the new password.
    QVERIFY(ProgramPassword::instance().matches(passwordTableForm(kNewPassword)->view()));
    QVERIFY(m_data->module()->TblBlobs.isOpen()); // the tables are open again
    const QByteArray file = optionsFile();
    QCOMPARE(file.at(opt::fHayClave.offset), char(1));
    QCOMPARE(file.at(opt::fClaveGeneral.offset), char(1));
    QCOMPARE(bool(file.at(opt::fClaveRestaurar.offset)), othersUseIt);
    // The new password text never appears in the options file.
    QVERIFY(!file.contains(kNewPassword.toUtf8()));
    QCOMPARE(optionsRecord().toByteArray(), file);
}

void TestOptionsDialog::failedPasswordChangeKeepsTheOldOne() {
    givePassword(kOldPassword);
    const OptionsRecord recordBefore = optionsRecord();
    const QByteArray fileBefore = optionsFile();
    // A read-only options file makes the save on OK fail.
    QFile::setPermissions(m_data->optionsPath(), QFile::ReadOwner);
    m_newPassword.answer = kNewPassword;
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);
    // Switched on here so the check below can see it restored to the old record's value.
    child<QCheckBox>(*form, "chbPasswordRestaurar")->setChecked(true);
    form->BtnPasswordClick();
    form->BtnAceptarClick();

    QVERIFY(!form->outcome().accepted);
    QVERIFY(form->isVisible()); // the dialog stays, with the change dropped
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Error);
    QVERIFY(m_data->dialogs.last().text.contains(u"old password is still in force"_s));
    // The old password stays in force, in memory and on the main table, and the file is unchanged.
    QVERIFY(ProgramPassword::instance().matches(passwordTableForm(kOldPassword)->view()));
    QVERIFY(mainRowsUnder(kOldPassword) >= 0);
    QCOMPARE(mainRowsUnder(kNewPassword), -1);
    QCOMPARE(optionsFile(), fileBefore);
    // The switches are shown as they were with the old password.
    QCOMPARE(child<QCheckBox>(*form, "chbPasswordRestaurar")->isChecked(),
             recordBefore.get(opt::fClaveRestaurar));
    QVERIFY(child<QPushButton>(*form, "BtnEliminarPassword")->isEnabled());

    form->reject();
    // Rejecting afterwards leaves the record as it was before the dialog.
    QVERIFY(optionsRecord() == recordBefore);
    // Write permission is restored so cleanup can remove the folder.
    QFile::setPermissions(m_data->optionsPath(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestOptionsDialog::removingThePassword() {
    givePassword(kOldPassword);
    optionsRecord().set(opt::fClaveGeneral, true);
    optionsRecord().set(opt::fClaveSeguridad, false);
    const qint64 rows = mainRowsUnder(kOldPassword);
    const std::unique_ptr<TFormOpciones> form = openDialog(OptionsPage::Security);
    auto* remove = child<QPushButton>(*form, "BtnEliminarPassword");

    // The first answer is no, so nothing is removed and the button stays enabled.
    m_data->dialogs.answer(false);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(m_data->dialogs.last().caption, u"Remove program password"_s);
    QVERIFY(m_data->dialogs.last().defaultIsOther);
    QVERIFY(remove->isEnabled());
    // After a yes, the password is shown as gone: the remove button and the password group are
    // disabled and the general switch is unchecked.
    m_data->dialogs.answer(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(!remove->isEnabled());
    QVERIFY(!child<QGroupBox>(*form, "gbPassword")->isEnabled());
    QVERIFY(!child<QCheckBox>(*form, "chbPasswordGeneral")->isChecked());
    QVERIFY(Hay_Password_Programa()); // until OK

    form->BtnAceptarClick();
    QVERIFY(form->outcome().accepted);
    QVERIFY(form->outcome().passwordChanged);
    QVERIFY(!Hay_Password_Programa());
    // On OK the main table opens without a password with the same rows, and no longer under the
    // old one.
    QCOMPARE(mainRowsUnder({}), rows);
    QCOMPARE(mainRowsUnder(kOldPassword), -1);
    const QByteArray file = optionsFile();
    QCOMPARE(file.at(opt::fHayClave.offset), char(0));
    QCOMPARE(file.at(opt::fClaveGeneral.offset), char(0));
}

// Creates the QApplication and runs every private slot as a test. The moc include below is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestOptionsDialog)
#include "tst_options_dialog.moc"

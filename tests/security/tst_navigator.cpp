/*
 * Exercises the Protected Sites navigator window (TFormPasswords) and its NavigatorController
 * against a data module opened in a fresh data folder for each test. Records are inserted into
 * BdPpal with raw SQL. Site lists are stored as carriage-return separated fields, five per site,
 * as built by siteListText and passed through the literal helper. The clock, the optional warning,
 * the secret clipboard and the shell opener are installed through ScopedService, so copying,
 * clipboard clearing, the timing of the password check and visiting addresses can all be observed.
 * Pure functions for site items, widths, start rules and the settings block are checked on their
 * own.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_record.h"
#include "options/options_store.h"
#include "security/form_passwords.h"
#include "security/navigator_controller.h"
#include "security/navigator_settings.h"
#include "security/navigator_sites.h"
#include "security/site_list.h"
#include "shell/window_messages.h"
#include "util/clipboard.h"
#include "util/program_folders.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace tovik;
using namespace std::chrono_literals;

namespace {

// Two sites of five fields each: name, address, user, first password and second password. The
// second site has an empty second password and an address with the tel scheme.
const QString kBankSites = siteListText({
    {"Online banking", "https://bank.example.com", "customer-102938", "Kq7!mZ2#pL", "4711"},
    {"Card PIN line", "tel:+34900000000", "card ending 4242", "0815", ""},
});

// An SQL text literal; a carriage return goes in through char(13).
QString literal(const QString& text) {
    // Quotes are doubled within each piece and the pieces are joined around char(13). For example,
    // a CR b' becomes 'a' || char(13) || 'b''', and an empty text becomes ''.
    QStringList parts;
    for (QString part : text.split(QLatin1Char('\r')))
        parts.append(QLatin1Char('\'') + part.replace(QLatin1Char('\''), QStringLiteral("''")) +
                     QLatin1Char('\''));
    return parts.join(QStringLiteral(" || char(13) || "));
}

// Notes the window messages a main window receives.
class MessageSink final : public QWidget {
public:
    QList<int> received;

protected:
    // Records only events in the user range, which is where the window messages arrive. Every
    // event is still passed on, so the widget behaves normally.
    bool event(QEvent* event) override {
        if (event->type() >= QEvent::User && event->type() < QEvent::MaxUser)
            received.append(int(event->type()));
        return QWidget::event(event);
    }
};

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void siteItemTexts_data();
    void siteItemTexts();
    void listsOnlyRecordsWithSites();
    void namesInTheEnginesOrder();
    void buttonsFollowTheSiteValues_data();
    void buttonsFollowTheSiteValues();
    void copiesThroughTheGuard_data();
    void copiesThroughTheGuard();
    void copySaysSoWithoutTheValue_data();
    void copySaysSoWithoutTheValue();
    void visitWithoutABrowserSaysSo();
    void closingClearsAtOnce();
    void sameSiteTwiceOpensOnce();
    void recordGivenVisitsItsFirstSite();
    void refreshKeepsTheSelection();
    void copyCheckByMinutes_data();
    void copyCheckByMinutes();
    void defaultWidth_data();
    void defaultWidth();
    void startRules_data();
    void startRules();
    void settingsBlockLayout();
    void settingsRoundTripThroughTheWindow();
    void menuLaysOutAndOpensTheMainWindow();
    void firstStartQuestion_data();
    void firstStartQuestion();
    void commandAndExitThroughTheController();

private:
    // Every test touches the module through the fixture, which init has opened.
    TFormModuloDatos& module() { return *m_data->module(); }
    qint64 addRecord(const QString& name, const QString& sitesSql);
    void clearRecords();

    std::unique_ptr<test::DataFolderFixture> m_data;
    // The clock the password check reads; tests move it forward by hand.
    std::unique_ptr<test::FakeClock> m_clock;
    std::unique_ptr<ScopedService<Clock>> m_clockScope;
    // Answers the warning about unprotected sites; init makes it accept.
    std::unique_ptr<test::ScriptedWarning> m_warning;
    std::unique_ptr<ScopedService<OptionalWarningService>> m_warningScope;
};

void TestNavigator::init() {
    // Each test gets a new data folder, which is made the program's data folder before the options
    // are reset and the module is opened.
    m_data = std::make_unique<test::DataFolderFixture>();
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    m_clock = std::make_unique<test::FakeClock>();
    m_clockScope = std::make_unique<ScopedService<Clock>>(*m_clock);
    m_warning = std::make_unique<test::ScriptedWarning>();
    // Accepting by default lets the navigator open without stopping at the optional warning.
    m_warning->answer.accepted = true;
    m_warningScope = std::make_unique<ScopedService<OptionalWarningService>>(*m_warning);
    // The module's database may already hold records, so each test starts from an empty BdPpal.
    clearRecords();
}

void TestNavigator::cleanup() {
    // Scopes are dropped before the objects they refer to, and the data folder goes last.
    m_warningScope.reset();
    m_warning.reset();
    m_clockScope.reset();
    m_clock.reset();
    m_data.reset();
}

void TestNavigator::clearRecords() {
    // A failed delete is reported through QVERIFY, which returns only from this helper.
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("delete from BdPpal"));
    const Result<int> deleted = query.execSql();
    QVERIFY2(deleted.ok(), qPrintable(deleted.message()));
}

// sitesSql is inserted as an SQL expression, so callers pass NULL, '' or a literal. Every record
// is put in group 1. A failed insert is only logged. The largest Id afterwards is returned, or -1
// when that select cannot be opened.
qint64 TestNavigator::addRecord(const QString& name, const QString& sitesSql) {
    engine::Query query(module().DbBds);
    query.setSql(
        QStringLiteral("insert into BdPpal (sNombre, pGrupo, mPasswords) values (%1, 1, %2)")
            .arg(literal(name), sitesSql));
    const Result<int> inserted = query.execSql();
    if (!inserted)
        qWarning() << inserted.message();
    query.setSql(QStringLiteral("select max(Id) as Id from BdPpal"));
    if (!query.open())
        return -1;
    return query.value(u"Id").toLongLong();
}

void TestNavigator::siteItemTexts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("entries");
    // The item text is the name followed by the address in brackets, and the entry number counts
    // sites from 1.
    QTest::newRow("name and address") << QStringLiteral("Bank\rhttps://b.example\ru\rp\r\r")
                                      << QStringList{"Bank (https://b.example)"} << QList<int>{1};
    QTest::newRow("name alone") << QStringLiteral("Bank\r\ru\rp\r\r") << QStringList{"Bank"}
                                << QList<int>{1};
    QTest::newRow("address alone") << QStringLiteral("\rhttps://b.example\ru\r\r\r")
                                   << QStringList{"https://b.example"} << QList<int>{1};
    // A site with neither name nor address gets no item, but the site after it keeps its number,
    // 2.
    QTest::newRow("neither: no item, numbers kept")
        << QStringLiteral("\r\ruser only\r\r\rMail\rmailto:a@b.example\r\r\r\r")
        << QStringList{"Mail (mailto:a@b.example)"} << QList<int>{2};
    // A text that ends after the address still gives a full site.
    QTest::newRow("text ending early") << QStringLiteral("Bank\rhttps://b.example")
                                       << QStringList{"Bank (https://b.example)"} << QList<int>{1};
    // A null text gives no items at all.
    QTest::newRow("empty list") << QString() << QStringList{} << QList<int>{};
}

void TestNavigator::siteItemTexts() {
    QFETCH(QString, stored);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, entries);
    QStringList gotTexts;
    QList<int> gotEntries;
    for (const SiteItem& item : siteItems(stored)) {
        gotTexts.append(item.text);
        gotEntries.append(item.entry);
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotEntries, entries);
}

void TestNavigator::listsOnlyRecordsWithSites() {
    // Only records whose list yields an item are listed. NULL and empty lists are left out, while
    // an address alone is enough.
    addRecord(QStringLiteral("Zeta shop"), literal(kBankSites));
    addRecord(QStringLiteral("No list"), QStringLiteral("NULL"));
    addRecord(QStringLiteral("Empty list"), QStringLiteral("''"));
    addRecord(QStringLiteral("Address only"),
              literal(QStringLiteral("\rhttps://a.example\r\r\r\r")));
    TFormPasswords window(module());
    // -1 asks for no particular record, so no name is selected and the site box stays disabled.
    window.Mostrar_Navegador(-1, false);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* names = window.findChild<QComboBox*>(QStringLiteral("cbNombre"));
    auto* sites = window.findChild<QComboBox*>(QStringLiteral("cbEnlace"));
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed.append(names->itemText(i));
    // Names come back sorted, not in the order they were inserted.
    QCOMPARE(listed, (QStringList{"Address only", "Zeta shop"}));
    QVERIFY(names->toolTip().endsWith(QStringLiteral("Number of Protected Sites: 2")));
    QCOMPARE(names->currentIndex(), -1);
    QVERIFY(!sites->isEnabled());
    // Choosing a name fills the site box and selects its first site.
    names->setCurrentIndex(1);
    QCOMPARE(sites->count(), 2);
    QCOMPARE(sites->itemText(0), QStringLiteral("Online banking (https://bank.example.com)"));
    QCOMPARE(sites->currentIndex(), 0);
    QVERIFY(sites->toolTip().endsWith(QStringLiteral("Number of links: 2")));
    names->setCurrentIndex(0);
    QCOMPARE(sites->count(), 1);
    QCOMPARE(sites->itemText(0), QStringLiteral("https://a.example"));
}

// Accented letters and ñ sort as the records grid and locate sort them, whatever their case.
void TestNavigator::namesInTheEnginesOrder() {
    for (const char* name : {"zeta", "Ñandú", "Nube", "oso", "Álamo", "ñu"})
        addRecord(QString::fromUtf8(name), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    auto* names = window.findChild<QComboBox*>(QStringLiteral("cbNombre"));
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed.append(names->itemText(i));
    // Case and accents are ignored and Ñ sorts after N, so Nube, Ñandú and ñu follow one another
    // and Álamo comes first.
    QCOMPARE(listed, QString::fromUtf8("Álamo|Nube|Ñandú|ñu|oso|zeta").split(u'|'));
}

void TestNavigator::buttonsFollowTheSiteValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<bool>>("enabled"); // link, user, password 1, password 2
    QTest::addColumn<QString>("linkHint");
    // With an address, the link hint adds it on a new line after the text.
    QTest::newRow("every value") << QStringLiteral("S\rhttps://s.example\ru\rp1\rp2\r")
                                 << QList<bool>{true, true, true, true}
                                 << QStringLiteral("Visit the selected link \nhttps://s.example");
    // An empty field disables its button.
    QTest::newRow("no address, no second password")
        << QStringLiteral("S\r\ru\rp1\r\r") << QList<bool>{false, true, true, false}
        << QStringLiteral("Visit the selected link");
    // Fields missing at the end count as empty.
    QTest::newRow("values missing at the end")
        << QStringLiteral("S\rhttps://s.example\ru") << QList<bool>{true, true, false, false}
        << QStringLiteral("Visit the selected link \nhttps://s.example");
}

void TestNavigator::buttonsFollowTheSiteValues() {
    QFETCH(QString, stored);
    QFETCH(QList<bool>, enabled);
    QFETCH(QString, linkHint);
    addRecord(QStringLiteral("Shop"), literal(stored));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    QList<bool> got;
    for (const char* name : {"BtnEnlace", "BtnUsuario", "BtnClave1", "BtnClave2"})
        got.append(window.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled());
    QCOMPARE(got, enabled);
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("BtnEnlace"))->toolTip(), linkHint);
}

void TestNavigator::copiesThroughTheGuard_data() {
    QTest::addColumn<QString>("copiedMeanwhile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ours is cleared") << QString() << QString();
    QTest::newRow("another program's text stays")
        << QStringLiteral("copied in the browser") << QStringLiteral("copied in the browser");
}

void TestNavigator::copiesThroughTheGuard() {
    QFETCH(QString, copiedMeanwhile);
    QFETCH(QString, expected);
    test::FakeClipboard clipboard;
    // A 20 ms delay lets the clearing happen within the test; the scope makes the window's copies
    // go through this guard.
    SecretClipboard guard;
    guard.setClearDelay(20ms);
    const ScopedService<SecretClipboard> guardScope(guard);
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    MessageSink mainWindow;
    mainWindow.show();
    int lowered = 0;
    TFormPasswords window(module(), &mainWindow);
    // Counts the calls, to check that a copy lowers the main window exactly once.
    window.lowerMainWindow = [&] { ++lowered; };
    window.Mostrar_Navegador(-1, false);
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    // Copies the first password of the first site, which was selected when the name was chosen.
    window.action("AccClave1")->trigger();
    QCOMPARE(clipboard.current, QStringLiteral("Kq7!mZ2#pL"));
    QVERIFY(clipboard.secret);
    QCOMPARE(lowered, 1);
    // Writing other text here plays the part of a copy made in another program before the delay
    // runs out.
    if (!copiedMeanwhile.isEmpty())
        clipboard.current = copiedMeanwhile;
    // QTRY polls until the guard lets go, up to its default timeout.
    QTRY_VERIFY(!guard.holdsSecret());
    QCOMPARE(clipboard.current, expected);
}

void TestNavigator::copySaysSoWithoutTheValue_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    QTest::newRow("user") << "AccUsuario"
                          << "BtnUsuario"
                          << "User name copied to the clipboard. It will be cleared in 30 seconds.";
    QTest::newRow("password 1")
        << "AccClave1"
        << "BtnClave1"
        << "Password 1 copied to the clipboard. It will be cleared in 30 seconds.";
    QTest::newRow("password 2")
        << "AccClave2"
        << "BtnClave2"
        << "Password 2 copied to the clipboard. It will be cleared in 30 seconds.";
}

void TestNavigator::copySaysSoWithoutTheValue() {
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(QString, notice);
    // With the program password set and protection on for 10 minutes, a copy made 11 minutes later
    // must ask for the password again.
    const Result<void> set = m_data->setProgramPassword(QStringLiteral("Open sesame 1"));
    QVERIFY2(set.ok(), qPrintable(set.message()));
    optionsRecord().set(opt::fClavePasswords, true);
    optionsRecord().set(opt::iMinutosClavePasswords, 10);
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    const ScopedService<SecretClipboard> guardScope(guard);
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    // Any tooltip still up is hidden, so the notice checked later can only come from the copy.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    // A copy the password check refuses says nothing.
    m_data->entry.captions.clear();
    m_data->entry.answers.clear();
    // Moving the clock past the 10 minutes makes the next copy ask for the password. With no
    // prepared answer the prompt counts as cancelled, so nothing is copied.
    m_clock->advanceSeconds(11 * 60);
    window.action(qPrintable(command))->trigger();
    QCOMPARE(m_data->entry.asked(), 1);
    QCOMPARE(clipboard.current, QString());
    QVERIFY(!QToolTip::isVisible());

    // Once the right password is given, the copy goes ahead, and the button takes the same path as
    // the action.
    m_data->entry.answers = {QStringLiteral("Open sesame 1")};
    window.findChild<QPushButton*>(button)->click();
    QVERIFY(!clipboard.current.isEmpty());
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), notice);
    // The notice says what kind of value was copied but never contains the value itself.
    QVERIFY(!QToolTip::text().contains(clipboard.current));
}

// Without a browser the desktop refuses the address: the user reads why on the screen.
void TestNavigator::visitWithoutABrowserSaysSo() {
    // The opener refuses, as the desktop does without a browser, yet one attempt is still
    // recorded.
    test::RecordingShellOpener opener;
    opener.accept = false;
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    // Dialogs shown while loading are dropped, so only the warning about the address is counted.
    m_data->dialogs.clear();
    window.action("AccEnlace")->trigger();
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(m_data->dialogs.last().kind, MessageKind::Warning);
    QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("https://bank.example.com")));
    QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("could not be opened")));
}

void TestNavigator::closingClearsAtOnce() {
    test::FakeClipboard clipboard;
    SecretClipboard guard; // the full delay: only closing can clear it within the test
    const ScopedService<SecretClipboard> guardScope(guard);
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    auto* sites = window.findChild<QComboBox*>(QStringLiteral("cbEnlace"));
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    // The second site, whose user is the value that gets copied.
    sites->setCurrentIndex(1);
    QCOMPARE(window.currentSite().user, QStringLiteral("card ending 4242"));
    window.action("AccUsuario")->trigger();
    QCOMPARE(clipboard.current, QStringLiteral("card ending 4242"));
    // Escape on the site box reaches the window only once the window is active.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Closing hides the window and clears the secret at once instead of after the full delay.
    QTest::keyClick(sites, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(clipboard.current, QString());
}

void TestNavigator::sameSiteTwiceOpensOnce() {
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    const ScopedService<SecretClipboard> guardScope(guard);
    test::RecordingShellOpener opener;
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    auto* sites = window.findChild<QComboBox*>(QStringLiteral("cbEnlace"));
    // Visiting automatically is on by default, so Return on a site opens its address and copies
    // its user.
    QVERIFY(window.currentLayout().visitAutomatically);
    QTest::keyClick(sites, Qt::Key_Return);
    QCOMPARE(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://bank.example.com"))}));
    QCOMPARE(clipboard.current, QStringLiteral("customer-102938"));
    clipboard.current.clear();
    // Return on the same site copies the user again but does not open the address a second time.
    QTest::keyClick(sites, Qt::Key_Return);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(clipboard.current, QStringLiteral("customer-102938"));
    // Another site is a new address; one of an unusual kind is opened only after a question.
    sites->setCurrentIndex(1);
    // The prepared yes answers the question asked before the tel address is opened.
    m_data->dialogs.clear();
    m_data->dialogs.answer(true);
    QTest::keyClick(sites, Qt::Key_Return);
    QCOMPARE(m_data->dialogs.count(), 1);
    QCOMPARE(opener.opened.size(), 2);
    QCOMPARE(opener.opened.last(), QUrl(QStringLiteral("tel:+34900000000")));
}

void TestNavigator::recordGivenVisitsItsFirstSite() {
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    const ScopedService<SecretClipboard> guardScope(guard);
    test::RecordingShellOpener opener;
    addRecord(QStringLiteral("Alpha"), literal(QStringLiteral("A\rhttps://a.example\r\r\r\r")));
    const qint64 bank = addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    // Giving a record Id selects its name and visits its first site straight away.
    window.Mostrar_Navegador(bank, false);
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->currentText(),
             QStringLiteral("Bank"));
    QCOMPARE(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://bank.example.com"))}));
    QCOMPARE(clipboard.current, QStringLiteral("customer-102938"));
}

void TestNavigator::refreshKeepsTheSelection() {
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    auto* names = window.findChild<QComboBox*>(QStringLiteral("cbNombre"));
    auto* sites = window.findChild<QComboBox*>(QStringLiteral("cbEnlace"));
    names->setCurrentIndex(0);
    sites->setCurrentIndex(1);
    // Alpha sorts before Bank, so Bank moves from index 0 to 1 on reload.
    addRecord(QStringLiteral("Alpha"), literal(QStringLiteral("A\rhttps://a.example\r\r\r\r")));
    // Calling this again on the shown window reloads the names and keeps the chosen name and site.
    window.Mostrar_Navegador(-1, false);
    QCOMPARE(names->count(), 2);
    QCOMPARE(names->currentText(), QStringLiteral("Bank"));
    QCOMPARE(sites->currentIndex(), 1);
}

void TestNavigator::copyCheckByMinutes_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("typed"); // empty: the prompt is cancelled
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("copied");
    QTest::newRow("5 minutes: no question") << 5 << QString() << false << true;
    QTest::newRow("10 minutes: the password")
        << 10 << QStringLiteral("Open sesame 1") << true << true;
    QTest::newRow("10 minutes, cancelled") << 10 << QString() << true << false;
}

void TestNavigator::copyCheckByMinutes() {
    QFETCH(int, minutes);
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QFETCH(bool, copied);
    const Result<void> set = m_data->setProgramPassword(QStringLiteral("Open sesame 1"));
    QVERIFY2(set.ok(), qPrintable(set.message()));
    optionsRecord().set(opt::fClavePasswords, true);
    optionsRecord().set(opt::iMinutosClavePasswords, 10);
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    const ScopedService<SecretClipboard> guardScope(guard);
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    TFormPasswords window(module());
    window.Mostrar_Navegador(-1, false);
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    m_data->entry.captions.clear();
    if (!typed.isEmpty())
        m_data->entry.answers = {typed};
    m_clock->advanceSeconds(qint64(minutes) * 60);
    window.action("AccClave2")->trigger();
    QCOMPARE(m_data->entry.captions.isEmpty(), !asked);
    if (asked)
        QCOMPARE(m_data->entry.captions.first(), QStringLiteral("Access to Protected Sites"));
    QCOMPARE(clipboard.current, copied ? QStringLiteral("4711") : QString());
}

void TestNavigator::defaultWidth_data() {
    QTest::addColumn<int>("monitorWidth");
    QTest::addColumn<int>("width");
    // The default is 90% of the monitor width, truncated: 1024 × 0.9 = 921.6 gives 921.
    QTest::newRow("1024") << 1024 << 921;
    // 1333 × 0.9 = 1199.7 is truncated to 1199.
    QTest::newRow("truncated") << 1333 << 1199;
    // 1920 × 0.9 = 1728 is capped at 1200.
    QTest::newRow("at most 1200") << 1920 << 1200;
}

void TestNavigator::defaultWidth() {
    QFETCH(int, monitorWidth);
    QFETCH(int, width);
    QCOMPARE(defaultNavigatorWidth(monitorWidth), width);
    // The bounds start at the top of the area and are centred across it. For a width of 1024 the
    // left edge is 100 + (1024 - 921) / 2 = 151.
    const QRect bounds = defaultNavigatorBounds(QRect(100, 50, monitorWidth, 700), 40);
    QCOMPARE(bounds.width(), width);
    QCOMPARE(bounds.top(), 50);
    QCOMPARE(bounds.left() - 100, (monitorWidth - width) / 2);
}

void TestNavigator::startRules_data() {
    QTest::addColumn<bool>("defaultsAsked");
    QTest::addColumn<bool>("rememberBasic");
    QTest::addColumn<bool>("rememberPositions");
    QTest::addColumn<bool>("savedLayout");
    QTest::addColumn<bool>("savedSize");
    QTest::addColumn<bool>("savedPosition");
    // Remembering nothing gives neither the saved layout nor the saved size or position.
    QTest::newRow("nothing remembered") << false << false << false << false << false << false;
    // Asking for the defaults wins over both remember options.
    QTest::newRow("defaults asked") << true << true << true << false << false << false;
    // Basic parameters bring back only the layout.
    QTest::newRow("basic parameters") << false << true << false << true << false << false;
    // Positions bring back size and position but not the layout.
    QTest::newRow("positions") << false << false << true << false << true << true;
    // With both options on, the layout and the size come back but the position does not.
    QTest::newRow("both: size without position") << false << true << true << true << true << false;
}

void TestNavigator::startRules() {
    QFETCH(bool, defaultsAsked);
    QFETCH(bool, rememberBasic);
    QFETCH(bool, rememberPositions);
    QFETCH(bool, savedLayout);
    QFETCH(bool, savedSize);
    QFETCH(bool, savedPosition);
    NavigatorSettings saved;
    saved.saved = true;
    saved.bounds = QRect(30, 40, 700, 60);
    saved.layout = {false, false, false, false, false};
    // The last value is the monitor width.
    const NavigatorStart start =
        navigatorStart(saved, {defaultsAsked, rememberBasic, rememberPositions, 1024});
    QCOMPARE(start.layout == saved.layout, savedLayout);
    QCOMPARE(start.savedSize.has_value(), savedSize);
    QCOMPARE(start.savedPosition.has_value(), savedPosition);
    if (savedSize)
        QCOMPARE(*start.savedSize, QSize(700, 60));
    // The defaults: two rows only on a narrow monitor.
    QVERIFY(navigatorStart({}, {false, false, false, 1024}).layout.oneRow);
    // A monitor 799 wide gets two rows, while 1024 gets one.
    QVERIFY(!navigatorStart({}, {false, false, false, 799}).layout.oneRow);
}

void TestNavigator::settingsBlockLayout() {
    // The block is as long as the navigator option, and the writes go through a span over its
    // bytes.
    QByteArray block(opt::navigator.size(), '\0');
    const auto bytes = std::span(reinterpret_cast<std::uint8_t*>(block.data()), block.size());
    const NavigatorLayout layout{false, true, false, true, false};
    NavigatorSettings::write(bytes, layout, NavigatorWindowState::Normal, QRect(5, 6, 700, 50),
                             false);
    // Byte 0 is 255 once the block has been written.
    QCOMPARE(quint8(block.at(0)), quint8(255));
    // The five layout flags take one byte each, at offsets 68 to 72.
    QCOMPARE(block.mid(68, 5), QByteArray("\x00\x01\x00\x01\x00", 5));
    QCOMPARE(block.mid(1, 17), QByteArray(17, '\0')); // positions not remembered
    // A second write, with positions remembered, stores the normal bounds.
    NavigatorSettings::write(bytes, layout, NavigatorWindowState::Normal, QRect(5, 6, 700, 50),
                             true);
    // A maximised window keeps the normal bounds stored before.
    NavigatorSettings::write(bytes, layout, NavigatorWindowState::Maximised, QRect(0, 0, 9, 9),
                             true);
    // Reading back gives the bounds from before the maximised write, together with the maximised
    // state.
    const NavigatorSettings read = NavigatorSettings::read(bytes);
    QVERIFY(read.saved);
    QCOMPARE(read.layout, layout);
    QCOMPARE(read.bounds, QRect(5, 6, 700, 50));
    QCOMPARE(read.state, NavigatorWindowState::Maximised);
    // The width 700 is 0x2BC, stored as bc 02 00 00 at offset 10.
    QCOMPARE(block.mid(10, 4), QByteArray("\xbc\x02\x00\x00", 4)); // 700, little-endian
}

void TestNavigator::settingsRoundTripThroughTheWindow() {
    // Basic parameters are remembered and positions are not.
    optionsRecord().set(opt::fParamVentanas, true);
    optionsRecord().set(opt::fPosicionVentanas, false);
    addRecord(QStringLiteral("Bank"), literal(kBankSites));
    {
        TFormPasswords window(module());
        window.Mostrar_Navegador(-1, false);
        // The layout starts as one row.
        QVERIFY(window.currentLayout().oneRow);
        // Each action flips one flag: two rows, no text and no automatic visit.
        window.action("OpcDosFilas")->trigger();
        window.action("OpcSinTexto")->trigger();
        window.action("OpcVisitarWeb")->trigger();
        QVERIFY(!window.currentLayout().oneRow);
        // With text turned off, the buttons show no caption.
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("BtnUsuario"))->text(), QString());
        // Closing the window writes the navigator block to the options record.
        window.close();
    }
    // The flags read back here are the ones the actions above set.
    const NavigatorSettings saved = NavigatorSettings::read(optionsRecord().bytes(opt::navigator));
    QVERIFY(saved.saved);
    QCOMPARE(saved.layout, (NavigatorLayout{false, false, true, false, true}));
    TFormPasswords again(module());
    again.Mostrar_Navegador(-1, false);
    QCOMPARE(again.currentLayout(), saved.layout);
    QVERIFY(!again.action("OpcVisitarWeb")->isChecked());
    // Restoring the defaults brings back the default layout and the button captions.
    again.action("Restaurarvalorespordefecto1")->trigger();
    QCOMPARE(again.currentLayout(), NavigatorLayout{});
    QCOMPARE(again.findChild<QPushButton*>(QStringLiteral("BtnUsuario"))->text(),
             QStringLiteral("&User"));
}

void TestNavigator::menuLaysOutAndOpensTheMainWindow() {
    MessageSink mainWindow;
    TFormPasswords window(module(), &mainWindow);
    window.Mostrar_Navegador(-1, false);
    // The action's text names the main window it opens.
    QAction* openMain = window.action("OpcAbrirPrincipal");
    QCOMPARE(openMain->text(), QStringLiteral("Open \"Protected Sites\""));
    openMain->trigger();
    // The request arrives through the event queue, so QTRY waits for it.
    QTRY_COMPARE(mainWindow.received, QList<int>{msg::kShowMainWindow});
    // Without a title the window becomes frameless, stays on top and draws its own box frame.
    window.action("OpcSinTitulo")->trigger();
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.frameShape(), QFrame::Box);
    QVERIFY(window.isVisible());
    // With the title back the frame flag goes away, and the box frame with it.
    window.action("OpcConTitulo")->trigger();
    QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.frameShape(), QFrame::NoFrame);
}

void TestNavigator::firstStartQuestion_data() {
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("alreadyOn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("switchesOn");
    QTest::newRow("first run, yes") << true << false << true << true << true;
    QTest::newRow("first run, no") << true << false << false << true << false;
    QTest::newRow("first run, already on") << true << true << true << false << true;
    QTest::newRow("later run") << false << false << true << false << false;
}

void TestNavigator::firstStartQuestion() {
    QFETCH(bool, firstRun);
    QFETCH(bool, alreadyOn);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, switchesOn);
    optionsRecord().set(opt::fIconizarInicio, alreadyOn);
    optionsRecord().set(opt::fPresentarNavegadorInicio, alreadyOn);
    m_data->dialogs.answer(answer);
    // The third function reports whether this is the first run; the others are left empty.
    NavigatorController controller(module(), nullptr, {{}, {}, [=] { return firstRun; }, {}});
    controller.openFromCommand(false);
    // The question is found by its text among all the dialogs shown.
    const bool wasAsked =
        m_data->dialogs.texts()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("Do you want to activate this startup configuration?"));
    QCOMPARE(wasAsked, asked);
    if (asked) {
        QVERIFY(m_data->dialogs.last().caption.contains(QStringLiteral("Program startup")));
        QVERIFY(!m_data->dialogs.last().defaultIsOther); // Yes is the default
        const QString text = m_data->dialogs.last().text;
        for (const char* part :
             {"can also be minimised to the System Tray", "at any moment in the Options dialog.",
              "contextual menu of the Navigator and from the program icon"})
            QVERIFY2(text.contains(QString::fromLatin1(part)), part);
        // The question's text must not contain double spaces.
        QVERIFY(!text.contains(QStringLiteral("  ")));
    }
    // Yes turns both start options on and no leaves them off. When both are already on, the
    // question is not asked and they stay on.
    QCOMPARE(optionsRecord().get(opt::fIconizarInicio), switchesOn);
    QCOMPARE(optionsRecord().get(opt::fPresentarNavegadorInicio), switchesOn);
    // The navigator opens whatever the answer was.
    QVERIFY(controller.window() && controller.window()->isVisible());
}

void TestNavigator::commandAndExitThroughTheController() {
    test::FakeClipboard clipboard;
    SecretClipboard guard;
    const ScopedService<SecretClipboard> guardScope(guard);
    test::RecordingShellOpener opener;
    const qint64 bank = addRecord(QStringLiteral("Bank"), literal(kBankSites));
    int toTray = 0;
    // The first function counts the requests to send the main window to the tray.
    NavigatorController controller(
        module(), nullptr, {[&] { ++toTray; }, [] { return false; }, [] { return false; }, {}});
    // Refused at the warning that nothing protects the sites: no window.
    m_warning->answer.accepted = false;
    controller.open(bank, true);
    QVERIFY(!controller.window());
    QCOMPARE(toTray, 0);
    m_warning->answer.accepted = true;
    controller.open(bank, true);
    QVERIFY(controller.window() && controller.window()->isVisible());
    // Opening sends the main window to the tray once, visits the record's first site and copies
    // its user.
    QCOMPARE(toTray, 1);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(clipboard.current, QStringLiteral("customer-102938"));
    // closeForExit hides the window while keeping it, and clears the clipboard at once.
    controller.closeForExit();
    QVERIFY(!controller.window()->isVisible());
    QCOMPARE(clipboard.current, QString());
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"

/*
 * Tests the password generator from the outside: the sizes and members of its three character
 * classes, the shape of what it returns for each mix of classes, refusal when no class is chosen,
 * clamping of the length, and exactly how each draw becomes a character. For that last part a
 * scripted random source hands out a fixed queue of draws and then defers to the system generator,
 * so a test pins only the draws it cares about and leaves the rest random.
 */
#include "security/password_generator.h"

#include <QTest>
#include <deque>

using namespace tovik;

// Lets GeneratorSettings travel as a column of the data-driven rows below.
Q_DECLARE_METATYPE(tovik::GeneratorSettings)

namespace {

// Gives the draws it was told to give, then falls back to the system generator.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint32_t> draws)
        : m_draws(std::move(draws)) {}
    // Each call takes the next scripted draw in order; the assertion stops a script whose draw
    // does not fit the bound the generator asks for.
    std::uint32_t bounded(std::uint32_t n) override {
        if (m_draws.empty())
            return m_system.bounded(n);
        const std::uint32_t draw = m_draws.front();
        m_draws.pop_front();
        Q_ASSERT(draw < n);
        return draw;
    }

private:
    std::deque<std::uint32_t> m_draws;
    SystemRandom m_system;
};

GeneratorSettings only(bool letters, bool digits, bool special, bool firstCapital, int length) {
    GeneratorSettings settings;
    settings.letters = letters;
    settings.digits = digits;
    settings.special = special;
    settings.firstCapital = firstCapital;
    settings.length = length;
    return settings;
}

// Also true for an empty text, since there is no character to fail.
bool allIn(const QString& text, QStringView characters) {
    return std::all_of(text.begin(), text.end(), [&](QChar ch) { return characters.contains(ch); });
}

} // namespace

class TestPasswordGenerator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void characterClasses();
    void classesAndShape_data();
    void classesAndShape();
    void noClassIsRefused();
    void lengthIsClamped_data();
    void lengthIsClamped();
    void scriptedDrawsFollowTheWeights();
    void repeatedCharacterIsSkipped();
    void capitalEnye();
};

void TestPasswordGenerator::characterClasses() {
    QCOMPARE(passwordLetters().size(), 54);
    QCOMPARE(passwordDigits().size(), 10);
    QCOMPARE(passwordSpecials().size(), 24);
    QCOMPARE(passwordSpecials().at(11), QChar(0x00B7)); // the middle dot
    QVERIFY(passwordLetters().contains(QChar(u'ñ')));
    QVERIFY(passwordLetters().contains(QChar(u'Ñ')));
}

void TestPasswordGenerator::classesAndShape_data() {
    QTest::addColumn<GeneratorSettings>("settings");
    QTest::addColumn<QString>("firstFrom");
    QTest::addColumn<QString>("restFrom");
    const QString letters = passwordLetters().toString();
    const QString digits = passwordDigits().toString();
    const QString specials = passwordSpecials().toString();
    const QString capitals = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");
    QTest::newRow("digits only, 6") << only(false, true, false, false, 6) << digits << digits;
    QTest::newRow("capital then digits")
        << only(false, true, false, true, 12) << capitals << digits;
    QTest::newRow("specials only") << only(false, false, true, false, 30) << specials << specials;
    QTest::newRow("letters only") << only(true, false, false, false, 99) << letters << letters;
    QTest::newRow("everything") << only(true, true, true, true, 40) << capitals
                                << letters + digits + specials;
}

// Two hundred rounds per row give the random draws room to break any rule: exact length, first
// character from its own set, the rest from the chosen classes, and no character equal to the one
// before it.
void TestPasswordGenerator::classesAndShape() {
    QFETCH(GeneratorSettings, settings);
    QFETCH(QString, firstFrom);
    QFETCH(QString, restFrom);
    SystemRandom random;
    for (int round = 0; round < 200; ++round) {
        const Result<QString> password = Generar_Password(settings, random);
        QVERIFY(password.ok());
        QCOMPARE(password->size(), settings.length);
        QVERIFY2(firstFrom.contains(password->front()), qPrintable(*password));
        QVERIFY2(allIn(password->mid(1), restFrom), qPrintable(*password));
        for (int i = 1; i < password->size(); ++i)
            QVERIFY2(password->at(i) != password->at(i - 1), qPrintable(*password));
    }
}

void TestPasswordGenerator::noClassIsRefused() {
    SystemRandom random;
    const GeneratorSettings none = only(false, false, false, true, 15);
    // Capitalising the first character is not a class of its own, so these settings have nothing
    // to draw from and are refused both up front and by the generator.
    QVERIFY(!canGeneratePassword(none));
    QVERIFY(!Generar_Password(none, random).ok());
}

void TestPasswordGenerator::lengthIsClamped_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("taken");
    // Lengths below 6, negative ones included, rise to 6 and those above 99 fall to 99; the
    // generator applies the same clamp, as the size check that follows shows.
    QTest::newRow("3") << 3 << 6;
    QTest::newRow("-1") << -1 << 6;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("99") << 99 << 99;
    QTest::newRow("150") << 150 << 99;
}

void TestPasswordGenerator::lengthIsClamped() {
    QFETCH(int, typed);
    QFETCH(int, taken);
    QCOMPARE(clampPasswordLength(typed), taken);
    SystemRandom random;
    QCOMPARE(Generar_Password(only(true, true, true, false, typed), random)->size(), taken);
}

void TestPasswordGenerator::scriptedDrawsFollowTheWeights() {
    // class draw, then character draw: 53 is the last letter band, 54 the first digit band,
    // 73 the last digit band, 74 the first special band.
    ScriptedRandom random({53, 0, 54, 1, 73, 2, 74, 3, 97, 4, 0, 5});
    // Each pair is a class draw then an index: 53,0 gives letter 0 'a'; 54,1 and 73,2 give digits
    // '1' and '2'; 74,3 and 97,4 give specials 3 and 4, '-' and ':'; 0,5 gives letter 5 'f'.
    const Result<QString> password = Generar_Password(only(true, true, true, false, 6), random);
    QCOMPARE(*password, QStringLiteral("a12-:f"));
}

void TestPasswordGenerator::repeatedCharacterIsSkipped() {
    // An unchosen class gives nothing; a character equal to the previous one is dropped.
    ScriptedRandom random(
        {54, 7, 54, 7, 0 /* letters not chosen */, 54, 8, 54, 7, 54, 7, 54, 9, 54, 1, 54, 0});
    // Traced: 54,7 gives '7'; the second 54,7 is dropped; the lone 0 picks letters and takes no
    // index draw; then 8, 7, a dropped 7, 9, 1 and 0 complete six characters.
    const Result<QString> password = Generar_Password(only(false, true, false, false, 6), random);
    QCOMPARE(*password, QStringLiteral("787910"));
}

void TestPasswordGenerator::capitalEnye() {
    ScriptedRandom random({14}); // ñ
    // The capital first character takes one draw, index 14 of the letters, and comes out in upper
    // case as Ñ; the remaining characters fall back to system draws.
    const Result<QString> password = Generar_Password(only(false, true, false, true, 6), random);
    QCOMPARE(password->front(), QChar(u'Ñ'));
}

QTEST_GUILESS_MAIN(TestPasswordGenerator)
#include "tst_password_generator.moc"

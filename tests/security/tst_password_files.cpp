#include "../cli/cli_process.h"
#include "engine/database.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "engine/table.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "table_keys_fixture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using test::cliProcess;

namespace {

// The child side: a fresh process that says by its exit code whether the table opens with one
// key and no other.
int runChild(const QStringList& args) {
    engine::Session session;
    session.addPassword(QByteArray::fromHex(args.value(3).toLatin1()));
    engine::Database db(session, QStringLiteral("Check"), args.value(1));
    engine::Table table(db, args.value(2));
    return table.open() ? 0 : 1;
}

bool opensInAFreshProcess(const QString& folder, const QString& table, const QByteArray& key) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  {"--child", folder, table, QString::fromLatin1(key.toHex())});
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Every site password of the sample records the initial database is built from.
QList<QByteArray> sitePasswords() {
    QFile file(QStringLiteral(TOVIK_INITIAL_SOURCES "/BdPpal.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> passwords;
    for (const QJsonValue& record : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonArray sites = record.toObject().value(QStringLiteral("mPasswords")).toArray();
        for (qsizetype i = 0; i < sites.size(); ++i) {
            const QString value = sites.at(i).toString();
            if (i % 5 >= 3 && value.size() >= 4)
                passwords.append(value.toUtf8());
        }
    }
    return passwords;
}

// The files of the folder, hidden ones and those of every sub-folder included, that hold the
// text.
QStringList filesHolding(const QString& folder, const QByteArray& text) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly) || file.readAll().contains(text))
            found.append(file.fileName());
    }
    return found;
}

} // namespace

class TestPasswordFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After passwd only the new password opens the protected tables, and after passwd --remove
    // only the built-in one, each checked by a process of its own; no file of the data folder
    // holds a site password or the program password in the clear.
    void passwdAsSeenFromOutside() {
        QTemporaryDir dir;
        const QString data = dir.path();
        const QString tables = data + QStringLiteral("/Datos");
        QCOMPARE(cliProcess({"--data", data, "init"}).code, 0);
        QCOMPARE(cliProcess({"--data", data, "passwd"}, "Secret1\nSecret1\n").code, 0);
        // Every key the program would try for each password, the built-in ones included.
        const auto opensUnder = [&](const QString& table, const QString& password) {
            for (const SecretBytes& key : test::keysOf(tables, password)) {
                if (opensInAFreshProcess(tables, table, key.view().toByteArray()))
                    return true;
            }
            return false;
        };
        for (const QString& table : {QStringLiteral("BdPpal"), QStringLiteral("BdBlobs")}) {
            QVERIFY2(opensUnder(table, "Secret1"), qPrintable(table));
            QVERIFY2(!opensUnder(table, {}), qPrintable(table));
        }
        QVERIFY(opensUnder(QStringLiteral("BdGrupos"), {}));
        // Under the raw key derived from the password, not the password itself.
        const std::vector<SecretBytes> derived = test::keysOf(tables, "Secret1");
        QVERIFY(engine::isRawKey(derived.front()));
        QVERIFY(opensInAFreshProcess(tables, "BdPpal", derived.front().view().toByteArray()));
        QVERIFY(!opensInAFreshProcess(tables, "BdPpal", derived.back().view().toByteArray()));

        // Whatever a listing leaves behind (options, error log, locks) is searched as well.
        QCOMPARE(cliProcess({"--data", data, "list"}, "Secret1\n").code, 0);
        const QList<QByteArray> secrets = sitePasswords() + QList<QByteArray>{"Secret1"};
        QVERIFY(secrets.size() > 5);
        for (const QByteArray& secret : secrets)
            QCOMPARE(filesHolding(data, secret), QStringList());

        QCOMPARE(cliProcess({"--data", data, "passwd", "--remove"}, "Secret1\n").code, 0);
        for (const QString& table : {QStringLiteral("BdPpal"), QStringLiteral("BdBlobs")}) {
            QVERIFY2(opensUnder(table, {}), qPrintable(table));
            QVERIFY2(!opensUnder(table, "Secret1"), qPrintable(table));
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return runChild(args);
    TestPasswordFiles suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_password_files.moc"

// What one guess at the program password costs an attacker who holds a copy of the tables, and
// what opening a table under the built-in key costs at every start: the older keys (the
// password itself, through SQLCipher's PBKDF2-HMAC-SHA1 of 64 000 rounds) against the current
// ones (Argon2id at the default costs, then a raw key; a raw key alone for the built-in one),
// in the same run.
//
//   bench_key_derivation [--runs R]

#include "data/catalogue.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "measures.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tovik;
using bench::median;

namespace {

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_key_derivation: %s\n", qPrintable(message));
    std::exit(1);
}

// Median milliseconds of `runs` calls, alternating with nothing else: each call is one guess.
double timed(int runs, const std::function<void()>& work) {
    QList<double> times;
    work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void makeTable(const QString& folder, const QString& table, QByteArrayView key) {
    if (auto made =
            engine::Session::createTableFile(folder, table, programTableSchema(kBdPaises), key);
        !made)
        die(made.message());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--runs"))
        runs = arguments.at(2).toInt();
    if (runs < 1)
        die(QStringLiteral("--runs takes a positive number"));

    const QTemporaryDir dir;
    const QString folder = dir.path();
    const SecretBytes right = passwordTableForm(u"Right123").value();
    const SecretBytes wrong = passwordTableForm(u"Wrong123").value();
    const KeyDerivation derivation = newKeyDerivation();
    makeTable(folder, QStringLiteral("BdOlder"), right);
    makeTable(folder, QStringLiteral("BdCurrent"), deriveTableKey(right, derivation).value());
    makeTable(folder, QStringLiteral("BdBuiltinOlder"), Password_Tablas());
    makeTable(folder, QStringLiteral("BdBuiltinCurrent"), builtinTableKey());

    // A guess: the key from the guessed password, then the first read, which fails.
    const auto guess = [&](const QString& table, const std::function<SecretBytes()>& key) {
        const SecretBytes guessed = key();
        if (engine::readTableFacts(folder, table, {guessed.view()}))
            die(QStringLiteral("a wrong guess opened %1").arg(table));
    };
    const double older = timed(runs, [&] { guess("BdOlder", [&] { return wrong.clone(); }); });
    const double current = timed(runs, [&] {
        guess("BdCurrent", [&] { return deriveTableKey(wrong, derivation).value(); });
    });
    const auto open = [&](const QString& table, QByteArrayView key) {
        if (!engine::readTableFacts(folder, table, {key}))
            die(QStringLiteral("%1 did not open").arg(table));
    };
    const double builtinOlder = timed(runs, [&] { open("BdBuiltinOlder", Password_Tablas()); });
    const SecretBytes builtin = builtinTableKey();
    const double builtinCurrent = timed(runs, [&] { open("BdBuiltinCurrent", builtin); });

    std::printf("Argon2id: %u passes, %u MiB; medians of %d runs\n\n", derivation.opsLimit,
                derivation.memoryKiB / 1024, runs);
    std::printf("| | older keys ms | current keys ms | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| one guess at the program password | %.1f | %.1f | %.1f× |\n", older, current,
                current / older);
    std::printf("| opening a table under the built-in key | %.1f | %.1f | %.2f× |\n", builtinOlder,
                builtinCurrent, builtinCurrent / builtinOlder);
    return 0;
}

/*
 * Builds a benchmark table file once per record count and reuses it on later runs. prepareFixture
 * looks for a marker file; when it is absent, it wipes the folder and has the engine create a
 * BdPpal table file keyed with kBenchKey. It then fills the table with RecordMaker's records in
 * one transaction, copies the file into a shell folder with the name index rebuilt, and writes the
 * marker last. RecordMaker takes every word, number and date from one seeded Mersenne Twister, so
 * the order of its draws fixes the content.
 */
#include "fixture.h"

#include "data/catalogue.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace tovik::bench {

namespace {

using engine::Session;
using engine::Statement;

// The first word of every name; "Kiwi" is the one the filter looks for, and no syllable of the
// second word can spell it (they hold neither k nor w).
constexpr std::array kWords = {
    "Banco",     "Correo",   "Tienda",       "Música",    "Café",      "Niño",       "Señal",
    "Árbol",     "Éxito",    "Ópera",        "Jardín",    "Canción",   "Fútbol",     "Línea",
    "Teléfono",  "Avión",    "Nube",         "Cartera",   "Servidor",  "Oficina",    "Escuela",
    "Hospital",  "Farmacia", "Seguro",       "Viaje",     "Hotel",     "Tren",       "Radio",
    "Cine",      "Libro",    "Revista",      "Diario",    "Foro",      "Juego",      "Consola",
    "Router",    "Portal",   "Tarjeta",      "Cuenta",    "Ahorro",    "Bolsa",      "Mercado",
    "Agencia",   "Gimnasio", "Piscina",      "Club",      "Museo",     "Teatro",     "Estudio",
    "Taller",    "Garaje",   "Coche",        "Moto",      "Bicicleta", "Barco",      "Puerto",
    "Aduana",    "Hacienda", "Ayuntamiento", "Registro",  "Notaría",   "Abogado",    "Médico",
    "Dentista",  "Óptica",   "Librería",     "Panadería", "Frutería",  "Carnicería", "Pescadería",
    "Zapatería", "Joyería",  "Relojería",    "Papelería", "Imprenta",  "Diseño",     "Pintura",
    "Escultura", "Galería",  "Subasta",      "Tasación",  "Inversión", "Fondo",      "Plan",
    "Pensión",   "Nómina",   "Factura",      "Recibo",    "Contrato",  "Alquiler",   "Hipoteca",
    "Préstamo",  "Crédito",  "Débito",       "Cajero",    "Sucursal",  "Central",    "Almacén",
    "Depósito",  "Kiwi"};

// Thirty syllables; syllables(n) joins n uniform picks, so two syllables give 900 possible pairs.
constexpr std::array kSyllables = {"ba", "lo", "mi", "ta", "su", "re", "no", "ca", "di",  "fe",
                                   "ga", "ju", "pe", "ro", "sa", "ti", "ve", "za", "qui", "ño",
                                   "lá", "mé", "rí", "tó", "bú", "ci", "do", "le", "mu",  "ni"};

// The table's name and the stem of its file BdPpal.dat; the SQL text in this file spells the name
// out, so a rename must change those strings too.
const QString kTable = QStringLiteral("BdPpal");

QString markerPath(const QString& root) {
    // Marks a finished fixture folder; prepareFixture writes it only after every other step has
    // succeeded.
    return QDir(root).filePath(QStringLiteral("complete"));
}

Result<void> insertRecords(Session& session, int records) {
    Result<sqlite3*> db = session.connection();
    if (!db)
        return db.failure();
    const QString what = QStringLiteral("The fixture could not be written:");
    // One transaction wraps every insert, ended by the COMMIT after the loop.
    if (auto begun = engine::execute(*db, QStringLiteral("BEGIN"), what); !begun)
        return begun;
    // Six placeholders in column order, with FechaModif before FechaCreacion; creator and modifier
    // are always 'bench' and fPrueba is 0.
    Result<Statement> insert = Statement::prepare(
        *db, QStringLiteral("INSERT INTO \"BdPpal\".\"BdPpal\" (sNombre, pGrupo, mPasswords, "
                            "mNotas, FechaModif, sModificadoPor, FechaCreacion, sCreadoPor, "
                            "fPrueba) VALUES (?, ?, ?, ?, ?, 'bench', ?, 'bench', 0)"));
    if (!insert)
        return insert.failure();
    // A fixed seed, so two fresh generations with the same record count produce the same rows.
    RecordMaker maker(20240601u);
    for (int n = 1; n <= records; ++n) {
        const BenchRecord r = maker.make(n);
        const QVariantList values = {r.sNombre,
                                     r.pGrupo,
                                     r.mPasswords,
                                     r.mNotas,
                                     storedDateTime(r.FechaModif),
                                     storedDateTime(r.FechaCreacion)};
        // Placeholders count from 1, so the value at index i goes to parameter i + 1.
        for (int i = 0; i < values.size(); ++i)
            insert->bind(i + 1, values.at(i));
        if (auto done = insert->run(what); !done)
            return done;
        // Resetting lets the one prepared statement take the next row's bindings.
        insert->reset();
    }
    return engine::execute(*db, QStringLiteral("COMMIT"), what);
}

Result<void> generate(const QString& dataFolder, int records) {
    // The file must exist with its schema and key before a session can attach it.
    if (auto created =
            Session::createTableFile(dataFolder, kTable, programTableSchema(kBdPpal), kBenchKey);
        !created)
        return created;
    Session session(QStringLiteral("BenchFixture"));
    session.addPassword(kBenchKey);
    if (auto attached = session.attach(dataFolder, kTable); !attached)
        return attached;
    return insertRecords(session, records);
}

} // namespace

Result<void> makeShellBase(const QString& dataFolder, const QString& shellFolder) {
    const QString from = QDir(dataFolder).filePath(kTable + QStringLiteral(".dat"));
    const QString to = QDir(shellFolder).filePath(kTable + QStringLiteral(".dat"));
    // QFile::copy does not overwrite an existing file, so this fails if the shell folder already
    // holds the table; prepareFixture empties the whole root first.
    if (!QFile::copy(from, to))
        return fail(QStringLiteral("The file %1 could not be copied to %2.").arg(from, to));
    Session session(QStringLiteral("BenchShellBase"));
    session.addPassword(kBenchKey);
    if (auto attached = session.attach(shellFolder, kTable); !attached)
        return attached;
    Result<sqlite3*> db = session.connection();
    if (!db)
        return db.failure();
    // Both statements go in one call, and the index keeps its name but is rebuilt on the built-in
    // NOCASE collation.
    return engine::execute(*db,
                           QStringLiteral("DROP INDEX \"BdPpal\".\"BdPpal_IndNombre\";"
                                          "CREATE INDEX \"BdPpal\".\"BdPpal_IndNombre\" ON "
                                          "\"BdPpal\" (sNombre COLLATE NOCASE)"),
                           QStringLiteral("The shell's copy could not be made:"));
}

RecordMaker::RecordMaker(quint32 seed)
    : m_random(seed) {}

quint32 RecordMaker::below(quint32 bound) {
    // Uniform over 0 to bound − 1; bound must be at least 1, and every caller here passes a
    // constant of 2 or more.
    return std::uniform_int_distribution<quint32>(0, bound - 1)(m_random);
}

QString RecordMaker::word() {
    return QString::fromUtf8(kWords[below(kWords.size())]);
}

QString RecordMaker::syllables(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(kSyllables[below(kSyllables.size())]);
    return text;
}

QString RecordMaker::sentence(int minimumLength) {
    QString text;
    // Whole pieces are added until the text reaches minimumLength, so the result can exceed it by
    // up to one piece plus the closing period.
    while (text.size() < minimumLength) {
        // One piece in three is a word from kWords, the rest are one to four syllables; every
        // piece after the first is lowercased.
        const QString w = below(3) == 0 ? word() : syllables(1 + int(below(4)));
        text += text.isEmpty() ? w : QLatin1Char(' ') + w.toLower();
        // About one piece in nine is followed by a period and a CRLF break.
        if (below(9) == 0)
            text += QStringLiteral(".\r\n");
    }
    return text + QLatin1Char('.');
}

// Three sites of five values (name, address, user, two passwords), each value ended by "\r".
QString RecordMaker::siteList() {
    QString list;
    for (int site = 0; site < 3; ++site) {
        const QString name = word() + QLatin1Char(' ') + syllables(2);
        // The second password is empty half the time, yet it is still ended by "\r", so every site
        // keeps five fields.
        const QStringList values = {
            name, QStringLiteral("https://www.%1.example/login").arg(syllables(3)),
            syllables(2) + QString::number(below(1000)) + QStringLiteral("@mail.example"),
            syllables(3) + QString::number(below(100000)) + QStringLiteral("#Q"),
            below(2) == 0 ? QString() : syllables(4) + QString::number(below(1000))};
        for (const QString& value : values)
            list += value + QLatin1Char('\r');
    }
    return list;
}

BenchRecord RecordMaker::make(int number) {
    BenchRecord r;
    // The trailing number keeps names unique: record 17 might be named "Banco lomi 17".
    r.sNombre = word() + QLatin1Char(' ') + syllables(2 + int(below(3))) + QLatin1Char(' ') +
                QString::number(number);
    r.pGrupo = 1 + int(below(20));
    r.mPasswords = siteList();
    r.mNotas = sentence(200 + int(below(200)));
    const QDateTime base(QDate(2015, 1, 1), QTime(8, 0));
    // Creation falls within 3,285 days after the base time, plus up to 86,399 seconds.
    r.FechaCreacion = base.addSecs(qint64(below(9 * 365)) * 86400 + below(86400));
    // Modification follows creation by 0 to 399 days plus under a day, so FechaModif is never
    // earlier than FechaCreacion.
    r.FechaModif = r.FechaCreacion.addSecs(qint64(below(400)) * 86400 + below(86400));
    return r;
}

QString filterWord() {
    return QStringLiteral("KIWI");
}

QString storedDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Result<Fixture> prepareFixture(const QString& folder, int records) {
    // Each record count has its own root, such as records-1000 beside records-10000, so fixtures
    // of several sizes share one folder.
    const QString root = QDir(folder).filePath(QStringLiteral("records-%1").arg(records));
    Fixture fixture;
    fixture.records = records;
    fixture.dataFolder = QDir(root).filePath(QStringLiteral("data"));
    fixture.shellBaseFolder = QDir(root).filePath(QStringLiteral("shell-base"));
    fixture.filePath = QDir(fixture.dataFolder).filePath(kTable + QStringLiteral(".dat"));
    // Without the marker, the folder is absent or was left by a run that stopped part-way, so it
    // is removed and rebuilt. With the marker, nothing is regenerated, even if RecordMaker has
    // changed since.
    if (!QFileInfo::exists(markerPath(root))) {
        QElapsedTimer timer;
        timer.start();
        QDir(root).removeRecursively();
        if (!QDir().mkpath(fixture.dataFolder) || !QDir().mkpath(fixture.shellBaseFolder))
            return fail(QStringLiteral("The folder %1 could not be made.").arg(root));
        if (auto made = generate(fixture.dataFolder, records); !made)
            return made.failure();
        if (auto copied = makeShellBase(fixture.dataFolder, fixture.shellBaseFolder); !copied)
            return copied.failure();
        // Opening for writing creates the empty marker; nothing is written into it.
        QFile marker(markerPath(root));
        if (!marker.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("The file %1 could not be written.").arg(marker.fileName()));
        fixture.generated = true;
        fixture.generateMs = timer.elapsed();
    }
    fixture.fileSize = QFileInfo(fixture.filePath).size();
    return fixture;
}

} // namespace tovik::bench

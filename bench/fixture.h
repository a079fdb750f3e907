#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <random>

// The benchmark's table file: BdPpal with generated records, made once and kept in a folder so
// that later runs measure the same file.
namespace tovik::bench {

// A printable passphrase, so that the sqlcipher shell can open the file with PRAGMA key.
inline const QByteArray kBenchKey = QByteArrayLiteral("tovik-bench-passphrase-01");

struct BenchRecord {
    QString sNombre;
    int pGrupo = 1;
    QString mPasswords;
    QString mNotas;
    QDateTime FechaCreacion;
    QDateTime FechaModif;
};

// Records made from a seed: the same seed gives the same records. `number` goes into the name,
// which keeps names unique.
class RecordMaker {
public:
    explicit RecordMaker(quint32 seed);
    BenchRecord make(int number);

private:
    QString word();
    QString syllables(int count);
    QString sentence(int minimumLength);
    QString siteList();
    quint32 below(quint32 bound);

    std::mt19937 m_random; // fixture data, not secret: a fixed seed makes it repeatable
};

struct Fixture {
    QString dataFolder;      // BdPpal.dat as the engine made it (TOVIK_NOCASE name index)
    QString shellBaseFolder; // the same rows, name index on NOCASE so the shell can write to it
    QString filePath;
    qint64 fileSize = 0;
    int records = 0;
    bool generated = false; // made in this run rather than found
    qint64 generateMs = 0;
};

// Finds the fixture for the record count in the folder, or makes it.
Result<Fixture> prepareFixture(const QString& folder, int records);

// The word that a filter looks for: about one name in a hundred holds it.
QString filterWord();

// Copies BdPpal.dat of the data folder into the shell's folder with the name index on the
// shell's NOCASE: the shell has no TOVIK_NOCASE collation, so it cannot update the engine's index.
Result<void> makeShellBase(const QString& dataFolder, const QString& shellFolder);

// The text of a date-time as the table stores it.
QString storedDateTime(const QDateTime& value);

} // namespace tovik::bench

#include "options/options_store.h"

#include "options/options_defaults.h"
#include "options/options_file.h"
#include "util/cp1252.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/private_files.h"
#include "util/program_folders.h"
#include "util/program_identity.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace tovik {

namespace {

constexpr int kVersionKeyChars = 4;

// The time of day alone, as the fraction of a day number.
double dayFraction(const QTime& time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

// Byte by byte, as the stored texts compare: <0 lower, 0 equal, >0 higher.
int compareKeys(const QByteArray& stored, const QByteArray& current) {
    const auto less = [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    if (std::lexicographical_compare(stored.begin(), stored.end(), current.begin(), current.end(),
                                     less))
        return -1;
    if (std::lexicographical_compare(current.begin(), current.end(), stored.begin(), stored.end(),
                                     less))
        return 1;
    return 0;
}

// The version key opens the file: a length byte, then up to four characters. Only a key of
// digits, a point and digits is a version; a file whose key is anything else (random bytes,
// zeros, a file cut short) was not written by any release and is unreadable, not "later".
bool hasVersionKey(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return false;
    const int length = static_cast<unsigned char>(bytes.at(0));
    if (length < 3 || length > kVersionKeyChars || bytes.size() < 1 + length)
        return false;
    const QByteArrayView key(bytes.constData() + 1, length);
    const qsizetype point = key.indexOf('.');
    if (point <= 0 || point == length - 1)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (i != point && (key.at(i) < '0' || key.at(i) > '9'))
            return false;
    }
    return true;
}

// An unreadable options file is renamed beside itself with the date, owner-only, before the
// defaults replace it: nothing the user had is lost. Anything but a plain file is left alone.
Result<void> keepUnreadableFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return {};
    const QString stem =
        path + QLatin1Char('.') + currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bad");
    if (!QFile::rename(path, aside))
        return fail(QStringLiteral("The unreadable options file %1 could not be kept aside as %2.")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)));
    return makeFilePrivate(aside);
}

} // namespace

OptionsStore::OptionsStore(QString path)
    : m_path(std::move(path)) {
    Opciones_Defecto(m_record, activeMonitorMetrics());
}

QString OptionsStore::Ruta_Opciones() {
    if (m_path.isEmpty())
        m_path = QDir(Directorio_Datos_Programa()).filePath(programFileName(".opc"));
    return m_path;
}

Result<void> OptionsStore::Leer_Opciones(bool& upgraded, bool& obsolete) {
    upgraded = false;
    obsolete = false;
    Result<void> written;
    switch (loadFromFile(Ruta_Opciones())) {
    case ReadOutcome::Full:
        break;
    case ReadOutcome::Partial:
        // An older, shorter layout: it gains the new fields' defaults on disk once per run.
        if (!m_shortFileRewritten) {
            m_shortFileRewritten = true;
            written = writeNow();
        }
        break;
    case ReadOutcome::Failed:
        Mostrar_Aviso(
            programIdentity().name(),
            QStringLiteral("The program configuration has been initialized due to a read error."),
            MessageKind::Error);
        if (auto kept = keepUnreadableFile(Ruta_Opciones()); !kept) {
            // Not overwritten, and not written at the end either (the record is not loaded):
            // the program runs on the defaults and the file stays as it was.
            Opciones_Defecto(m_record, activeMonitorMetrics());
            return kept;
        }
        [[fallthrough]];
    case ReadOutcome::Missing:
        Opciones_Defecto(m_record, activeMonitorMetrics());
        m_loaded = true;
        written = writeNow();
        break;
    }
    countStart();
    compareVersion(upgraded, obsolete);
    m_loaded = true;
    return written;
}

OptionsStore::ReadOutcome OptionsStore::loadFromFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return ReadOutcome::Missing;
    const auto content = readOptionsFile(path);
    if (!content || !hasVersionKey(content->bytes))
        return ReadOutcome::Failed;
    if (content->fileSize == OptionsRecord::kSize) {
        m_record.overwriteStart(content->bytes);
        return ReadOutcome::Full;
    }
    Opciones_Defecto(m_record, activeMonitorMetrics());
    m_record.overwriteStart(content->bytes);
    // A longer file comes from a later layout: its version key marks it obsolete, and it is not
    // cut down here, so that nothing of it is lost by merely starting.
    return content->fileSize < OptionsRecord::kSize ? ReadOutcome::Partial : ReadOutcome::Full;
}

Result<void> OptionsStore::Grabar_Opciones() {
    if (!m_loaded)
        return {};
    return writeNow();
}

Result<void> OptionsStore::writeNow() {
    return writeOptionsFile(Ruta_Opciones(), m_record);
}

void OptionsStore::countStart() {
    const qint32 starts = m_record.get(opt::iNumArranques);
    if (starts < std::numeric_limits<qint32>::max())
        m_record.set(opt::iNumArranques, starts + 1);
    const QDateTime now = currentDateTime();
    m_record.set(opt::dFechaUltimoArranque, toDayNumber(now.date()));
    m_record.set(opt::dHoraUltimoArranque, dayFraction(now.time()));
}

void OptionsStore::compareVersion(bool& upgraded, bool& obsolete) {
    const QString currentKey = programIdentity().version().left(kVersionKeyChars);
    const int order = compareKeys(cp1252::encodeLossy(m_record.get(opt::sVersion)),
                                  cp1252::encodeLossy(currentKey));
    if (order < 0) {
        upgraded = m_record.get(opt::iNumArranques) > 0;
        m_record.set(opt::sVersion, currentKey);
    } else if (order > 0) {
        obsolete = true;
    }
}

void OptionsStore::reset(QString path) {
    m_path = std::move(path);
    m_loaded = false;
    m_shortFileRewritten = false;
    Opciones_Defecto(m_record, activeMonitorMetrics());
}

OptionsStore& optionsStore() {
    static OptionsStore store;
    return store;
}

} // namespace tovik

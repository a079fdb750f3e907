#include "backup/backup_names.h"

#include "data/catalogue.h"
#include "security/builtin_values.h"
#include "security/field_cipher.h"
#include "util/cp1252.h"

#include <QFileInfo>

namespace tovik {

namespace {

QString backupNamePrefix() {
    return QStringLiteral("Backup ") + Nombre_Programa();
}

} // namespace

QString Nombre_Fichero_Backup(bool withoutDate, const QDate& date) {
    QString name = backupNamePrefix() + QLatin1Char(' ') + Version_Programa().left(4);
    if (!withoutDate) {
        name += QStringLiteral(" %1-%2-%3")
                    .arg(date.year(), 4, 10, QLatin1Char('0'))
                    .arg(date.month(), 2, 10, QLatin1Char('0'))
                    .arg(date.day(), 2, 10, QLatin1Char('0'));
    }
    return name + kExtensionBackup;
}

QString archiveTitle(const QString& archivePath) {
    // The file name is the program's own choice; a character outside the code page can only
    // come from a renamed folder, never from the name itself, so the lossy form is safe here.
    const QByteArray name = cp1252::encodeLossy(QFileInfo(archivePath).fileName());
    return cp1252::decode(Encripta(name, Clave_Datos()));
}

QString decipherArchiveTitle(const QString& title) {
    const Result<QByteArray> bytes = cp1252::encode(title);
    if (!bytes || bytes->isEmpty())
        return {};
    return cp1252::decode(Desencripta(*bytes, Clave_Datos()));
}

bool isProgramArchiveTitle(const QString& decipheredTitle) {
    return decipheredTitle.contains(backupNamePrefix());
}

QString tableFileName(const QString& storedFileName) {
    for (const QString& table : programTables()) {
        const QString name = table + QStringLiteral(".dat");
        if (storedFileName.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

} // namespace tovik

#include "security/password_prompts.h"

#include "engine/engine_codes.h"
#include "errors/optional_warning.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/field_cipher.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/system_services.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tovik {

namespace {

class NoPasswordEntry final : public PasswordEntry {
public:
    std::optional<SecretBytes> ask(const QString&) override { return std::nullopt; }
};

class NoNewPasswordEntry final : public NewPasswordEntry {
public:
    std::optional<SecretBytes> ask() override { return std::nullopt; }
};

class SleepingDelay final : public PasswordDelay {
public:
    void wait(std::chrono::milliseconds duration) override {
        QThread::msleep(static_cast<unsigned long>(duration.count()));
    }
};

const QString kPasswordNotValid = QStringLiteral("The password is not valid");

// The warning that something is about to be shown or edited without a password to guard it;
// true when the user goes on. Ticking its check box switches it off through the setting.
bool securityAlert(const QString& groupTitle, const QString& message, const QString& accept,
                   const QString& cancel, opt::BoolField keepShowingSetting) {
    OptionalWarning warning;
    warning.caption = QStringLiteral("Security alert");
    warning.captionSuffix = Nombre_Programa();
    warning.groupTitle = groupTitle;
    warning.message = message;
    warning.acceptCaption = accept;
    warning.cancelCaption = cancel;
    warning.cancelIsDefault = true;
    bool keepShowing = true;
    const bool accepted = Aviso_Opcional(warning, &keepShowing);
    optionsRecord().set(keepShowingSetting, keepShowing);
    return accepted;
}

QString damagedTableText(const QString& table, const QString& path) {
    return QStringLiteral("The first page of the table %1 in %2 cannot be read with the key "
                          "that the program keeps it under: the table is damaged")
        .arg(table, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

void refuseAttempt() {
    Mostrar_Aviso(QString(), kPasswordNotValid, MessageKind::Warning);
    Service<PasswordDelay>::get().wait(kWrongPasswordPause);
}

// The last accepted confidential-field access of this run; null = never.
QDateTime& lastFieldAccess() {
    static QDateTime when;
    return when;
}

} // namespace

PasswordEntry& PasswordEntry::fallback() {
    static NoPasswordEntry entry;
    return entry;
}

NewPasswordEntry& NewPasswordEntry::fallback() {
    static NoNewPasswordEntry entry;
    return entry;
}

PasswordDelay& PasswordDelay::fallback() {
    static SleepingDelay delay;
    return delay;
}

std::optional<SecretBytes> Pedir_Password(const QString& caption, QByteArrayView expected,
                                          int maxAttempts, QByteArrayView key) {
    if (expected.isEmpty())
        return std::nullopt;
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        std::optional<SecretBytes> typed = Service<PasswordEntry>::get().ask(caption);
        if (!typed || typed->isEmpty())
            return std::nullopt;
        const Result<SecretBytes> text = cp1252FromUtf8(*typed);
        const bool equal = text && (key.isEmpty() ? text->equals(expected)
                                                  : encipherSecret(*text, key).equals(expected));
        if (equal)
            return typed;
        refuseAttempt();
    }
    return std::nullopt;
}

bool Comprobar_Password(const QString& caption) {
    // Switches left on in an options file without a password must not lock the data away.
    if (!Hay_Password_Programa())
        return true;
    const SecretBytes expected = Password_Tabla_Programa();
    return Pedir_Password(caption, expected, kPasswordAttempts, Clave_Datos()).has_value();
}

qint64 wholeMinutesBetween(const QDateTime& earlier, const QDateTime& later) {
    const double from = earlier.isValid() ? toDayNumber(earlier) : 0.0;
    return static_cast<qint64>((toDayNumber(later) - from) * 1440.0);
}

bool Acceso_Campos_Confidenciales() {
    OptionsRecord& o = optionsRecord();
    const QDateTime now = currentDateTime();
    bool allowed = true;
    if (o.get(opt::fHayClave)) {
        if (o.get(opt::fClaveCampos) &&
            wholeMinutesBetween(lastFieldAccess(), now) >= o.get(opt::iMinutosClaveCampos))
            allowed = Comprobar_Password(QStringLiteral("Access to confidential fields"));
    } else if (o.get(opt::fAvisoCamposSinClave)) {
        allowed = securityAlert(
            QStringLiteral("Confidential fields not protected"),
            QStringLiteral(
                "A confidential field is going to be edited and there is not a password to "
                "protect it.\r\rIf you wish to control the access to confidential fields, it is "
                "necessary to set a password and activate the password protection of "
                "confidential fields from the \"Security\" page of the program Options."),
            QStringLiteral("&Edit the field"), QStringLiteral("&Do not edit the field"),
            opt::fAvisoCamposSinClave);
    }
    if (allowed)
        lastFieldAccess() = now;
    return allowed;
}

void resetFieldAccess(const QDateTime& when) {
    lastFieldAccess() = when;
}

bool Acceso_Navegador(const NavigatorOpening& opening) {
    const OptionsRecord& o = optionsRecord();
    if (opening.alreadyVisible ||
        (opening.atStartup && (opening.firstRun || o.get(opt::fClaveGeneral))))
        return true;
    if (o.get(opt::fClavePasswords) || (opening.trayIconShown && o.get(opt::fClaveRestaurar)))
        return Comprobar_Password(QStringLiteral("Access to Protected Sites"));
    if (o.get(opt::fHayClave) || !o.get(opt::fAvisoSitiosSinClave))
        return true;
    return securityAlert(
        QStringLiteral("Protected sites not protected"),
        QStringLiteral("The \"Protected Sites Navigator\" is going to be shown and there is not a "
                       "password to protect it.\r\rIf you wish to control the access to protected "
                       "sites, it is necessary to set a password and activate the password "
                       "protection of this tool from the \"Security\" page of the program "
                       "Options."),
        QStringLiteral("&Show the dialog"), QStringLiteral("&Do not show the dialog"),
        opt::fAvisoSitiosSinClave);
}

bool Acceso_Opciones_Seguridad(const QString& caption) {
    if (!Hay_Password_Programa())
        return true;
    const SecretBytes expected = Password_Tabla_Programa();
    const std::optional<SecretBytes> typed =
        Pedir_Password(caption, expected, kPasswordAttempts, Clave_Datos());
    if (!typed)
        return false;
    if (const Result<SecretBytes> form = passwordTableForm(typed->view()))
        Establecer_Password(*form);
    return true;
}

engine::PasswordAnswer StartupUnlock::operator()(const engine::PasswordRequest& request) {
    if (request.tableName.compare(m_guardedTable, Qt::CaseInsensitive) != 0) {
        engine::PasswordAnswer answer;
        answer.failure =
            Failure{damagedTableText(request.tableName, request.path), engine::kDamagedTable};
        return answer;
    }
    const QString folder = QFileInfo(request.path).absolutePath();
    if (m_damaged)
        return {};
    // The other table opens with the built-in key: no password guards the data.
    if (m_counter == 0 && witnessAccepts(folder, builtinTableKeys()))
        return {};
    if (m_counter == 0 || (m_counter == 1 && !m_typed.isEmpty())) {
        ++m_counter;
        if (!m_typed.isEmpty()) {
            std::vector<SecretBytes> keys;
            if (!m_derivedKey.isEmpty())
                keys.push_back(m_derivedKey.clone());
            keys.push_back(m_typed.clone());
            if (witnessAccepts(folder, keys))
                return {}; // the password is right: the table is damaged
            m_typed.clear();
            refuseAttempt();
        }
        if (optionsRecord().get(opt::fClaveGeneral))
            m_typed = Password_Tabla_Programa();
        if (m_typed.isEmpty()) {
            const std::optional<SecretBytes> typed = Service<PasswordEntry>::get().ask(
                QStringLiteral("Access to \"%1\"").arg(Nombre_Programa()));
            if (typed && !typed->isEmpty()) {
                if (Result<SecretBytes> form = passwordTableForm(typed->view()))
                    m_typed = std::move(form.value());
            }
        }
        if (m_typed.isEmpty())
            return {};
        return answerWithKeys(folder);
    }
    if (!m_typed.isEmpty()) {
        m_typed.clear();
        Mostrar_Aviso(QString(), kPasswordNotValid, MessageKind::Warning);
    }
    return {};
}

bool StartupUnlock::witnessAccepts(const QString& folder, const std::vector<SecretBytes>& keys) {
    if (!m_witness || !m_witness(folder, keys))
        return false;
    m_damaged = true;
    return true;
}

engine::PasswordAnswer StartupUnlock::answerWithKeys(const QString& folder) {
    engine::PasswordAnswer answer;
    m_derivation.reset();
    m_derivedKey.clear();
    const Result<std::optional<KeyDerivation>> derivation = readKeyDerivation(folder);
    if (!derivation) {
        answer.failure = derivation.failure();
        return answer;
    }
    if (*derivation) {
        Result<SecretBytes> derived = deriveTableKey(m_typed, **derivation);
        if (!derived) {
            answer.failure = derived.failure();
            return answer;
        }
        m_derivation = *derivation;
        m_derivedKey = derived->clone();
        answer.keys.push_back(std::move(derived.value()));
    }
    answer.keys.push_back(m_typed.clone()); // a table of an older release
    answer.retry = true;
    return answer;
}

void StartupUnlock::passDerivedKey() {
    if (m_derivation && !m_derivedKey.isEmpty() && ProgramPassword::instance().matches(m_typed))
        ProgramPassword::instance().rememberTableKey(*m_derivation, m_derivedKey.clone());
}

void StartupUnlock::reset() {
    m_damaged = false;
    m_counter = 0;
    m_typed.clear();
    m_derivation.reset();
    m_derivedKey.clear();
}

} // namespace tovik

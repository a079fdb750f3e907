/*
 * Keeps secret strings sorted longest first and replaces each occurrence in a text with
 * kHiddenText. A byte secret is expanded into the text forms it may take, and each form is
 * registered or forgotten as a string of its own. Stored copies and temporary forms are wiped
 * before they are released, and the destructor clears the whole list.
 */
#include "errors/secret_redactor.h"

#include "util/cp1252.h"
#include "util/secure_memory.h"

#include <QStringDecoder>
#include <algorithm>

namespace tovik {

namespace {

QString hexOf(QByteArrayView bytes, const char* digits) {
    QString hex(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = QLatin1Char(digits[byte >> 4]);
        hex[2 * i + 1] = QLatin1Char(digits[byte & 0x0F]);
    }
    return hex;
}

QList<QString> formsOf(QByteArrayView secret) {
    QList<QString> forms;
    if (secret.isEmpty())
        return forms;
    // The Windows-1252 form always comes first; the UTF-8 form is added only when the bytes decode
    // without error and differ from it, and is wiped otherwise.
    forms.append(cp1252::decode(secret));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString asUtf8 = utf8.decode(secret);
    if (!utf8.hasError() && asUtf8 != forms.first())
        forms.append(std::move(asUtf8));
    else
        wipe(asUtf8);
    // Bytes 0x1F 0xA0 give "1fa0" here and "1FA0" below.
    forms.append(hexOf(secret, "0123456789abcdef"));
    forms.append(hexOf(secret, "0123456789ABCDEF"));
    return forms;
}

void wipeAll(QList<QString>& texts) {
    for (QString& text : texts)
        wipe(text);
    texts.clear();
}

} // namespace

SecretRedactor::~SecretRedactor() {
    clear();
}

void SecretRedactor::registerSecret(const QString& secret) {
    if (secret.isEmpty())
        return;
    // Inserted before the first stored secret that is not longer, which keeps the list longest
    // first; an equal-length one goes ahead of those already there.
    const auto at = std::find_if(m_secrets.begin(), m_secrets.end(), [&](const QString& known) {
        return known.size() <= secret.size();
    });
    QString copy(secret.constData(), secret.size()); // our own buffer, so that wiping reaches it
    m_secrets.insert(at, std::move(copy));
}

void SecretRedactor::registerSecret(QByteArrayView secret) {
    QList<QString> forms = formsOf(secret);
    for (const QString& form : forms)
        registerSecret(form);
    wipeAll(forms);
}

void SecretRedactor::forgetSecret(const QString& secret) {
    // Removes one registration only; duplicates stay until each of them is forgotten.
    const qsizetype at = m_secrets.indexOf(secret);
    if (at < 0)
        return;
    wipe(m_secrets[at]);
    m_secrets.removeAt(at);
}

void SecretRedactor::forgetSecret(QByteArrayView secret) {
    QList<QString> forms = formsOf(secret);
    for (const QString& form : forms)
        forgetSecret(form);
    wipeAll(forms);
}

void SecretRedactor::clear() {
    wipeAll(m_secrets);
}

QString SecretRedactor::redact(QString text) const {
    for (const QString& secret : m_secrets)
        text.replace(secret, QLatin1String(kHiddenText));
    return text;
}

} // namespace tovik

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Keeps the secrets the program holds at the moment (the program password and its forms) so
// that no error text shows or logs one: every occurrence becomes kHiddenText.
namespace tovik {

inline constexpr char kHiddenText[] = "******";

class SecretRedactor {
public:
    SecretRedactor() = default;
    ~SecretRedactor();
    SecretRedactor(const SecretRedactor&) = delete;
    SecretRedactor& operator=(const SecretRedactor&) = delete;

    // Registrations count: a secret registered twice stays hidden until forgotten twice.
    void registerSecret(const QString& secret);
    // Bytes are hidden in every form a text may show them in: as Windows-1252 and UTF-8
    // text, and as hexadecimal digits of either case.
    void registerSecret(QByteArrayView secret);
    void registerSecret(const QByteArray& secret) { registerSecret(QByteArrayView(secret)); }
    void forgetSecret(const QString& secret);
    void forgetSecret(QByteArrayView secret);
    void forgetSecret(const QByteArray& secret) { forgetSecret(QByteArrayView(secret)); }
    void clear();

    QString redact(QString text) const;

private:
    QList<QString> m_secrets; // longest first, so that a secret inside another leaves no part
};

} // namespace tovik

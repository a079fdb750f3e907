#pragma once

#include "util/service.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

// The system clipboard as the logic sees it, and the one guard that every secret the program
// copies goes through.
namespace tovik {

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual QString text() const = 0;
    // A secret is marked for clipboard managers (the "x-kde-passwordManagerHint" part reading
    // "secret"), so that their histories do not keep it.
    virtual void setText(const QString& text, bool secret) = 0;
    virtual void clear() = 0;
    // The X PRIMARY selection, which any program can read; none where the desktop has no such
    // selection.
    virtual QString selectionText() const { return {}; }
    virtual bool ownsSelection() const { return false; }
    virtual void clearSelection() {}
    // Without a desktop the text is kept in memory only.
    static ClipboardAccess& fallback();
};

// Copies a secret and takes it off the clipboard again after the delay, or when the guard goes
// (the program ends), but only while the clipboard still holds exactly that text: whatever the
// user copied meanwhile is left alone.
class SecretClipboard : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kClearDelay{30000};

    explicit SecretClipboard(QObject* parent = nullptr);
    ~SecretClipboard() override;

    // Puts the secret on the clipboard and starts the delay again. An empty text copies nothing.
    void copy(const QString& secret);
    // Clears the clipboard when it still holds the last secret copied; forgets that secret.
    void clearNow();
    bool holdsSecret() const { return !m_copied.isEmpty(); }

    // Tests shorten the delay.
    void setClearDelay(std::chrono::milliseconds delay) { m_timer.setInterval(delay); }

    // The program's guard when one is installed, else one that lives as long as the process.
    static SecretClipboard& fallback();

Q_SIGNALS:
    void cleared();

private:
    QTimer m_timer;
    QString m_copied;
};

// Copies a secret through the installed guard.
inline void copySecret(const QString& secret) {
    Service<SecretClipboard>::get().copy(secret);
}

} // namespace tovik

#include "util/clipboard.h"

namespace tovik {

namespace {

class MemoryClipboard final : public ClipboardAccess {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text, bool) override { m_text = text; }
    void clear() override { m_text.clear(); }

private:
    QString m_text;
};

} // namespace

ClipboardAccess& ClipboardAccess::fallback() {
    static MemoryClipboard clipboard;
    return clipboard;
}

SecretClipboard::SecretClipboard(QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kClearDelay);
    connect(&m_timer, &QTimer::timeout, this, &SecretClipboard::clearNow);
}

SecretClipboard::~SecretClipboard() {
    clearNow();
}

void SecretClipboard::copy(const QString& secret) {
    if (secret.isEmpty())
        return;
    ClipboardAccess& clipboard = Service<ClipboardAccess>::get();
    clipboard.setText(secret, true);
    // What the clipboard gives back is what must still be there when the time comes.
    m_copied = clipboard.text();
    m_timer.start();
}

void SecretClipboard::clearNow() {
    m_timer.stop();
    if (m_copied.isEmpty())
        return;
    ClipboardAccess& clipboard = Service<ClipboardAccess>::get();
    if (clipboard.text() == m_copied)
        clipboard.clear();
    m_copied.fill(QChar(0));
    m_copied.clear();
    Q_EMIT cleared();
}

SecretClipboard& SecretClipboard::fallback() {
    // Never destroyed: a guard going at the very end of the process must not reach a clipboard
    // that is already gone. The program installs a guard of its own that clears on exit.
    static auto* guard = new SecretClipboard;
    return *guard;
}

} // namespace tovik

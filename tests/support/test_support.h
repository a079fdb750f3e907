#pragma once

#include "errors/optional_warning.h"
#include "security/password_prompts.h"
#include "util/clipboard.h"
#include "util/message_dialogs.h"
#include "util/module_windows.h"
#include "util/system_services.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// Small fakes and helpers shared by the test suites.
namespace tovik::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2018, 9, 24), QTime(10, 30, 15)))
        : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

class FakeHostInfo final : public HostInfo {
public:
    QString user = QStringLiteral("ana");
    QString computer = QStringLiteral("DESKTOP");
    QString userName() const override { return user; }
    QString computerName() const override { return computer; }
};

// Records every notice and question and answers from a queue; with the queue empty it answers as
// the default button would.
class ScriptedDialogs final : public DialogService {
public:
    bool show(const MessageRequest& request) override;

    void answer(bool accept) { m_answers.append(accept); }
    void answer(std::initializer_list<bool> answers) { m_answers.append(answers); }

    const QList<MessageRequest>& requests() const { return m_requests; }
    QStringList texts() const;
    int count() const { return static_cast<int>(m_requests.size()); }
    const MessageRequest& last() const { return m_requests.last(); }
    void clear() {
        m_requests.clear();
        m_answers.clear();
    }

private:
    QList<MessageRequest> m_requests;
    QList<bool> m_answers;
};

// Answers the password questions from answers, in order, and with nothing once they run out;
// notes the caption of every question.
class ScriptedEntry final : public PasswordEntry {
public:
    QList<std::optional<QString>> answers;
    QStringList captions;
    int asked() const { return static_cast<int>(captions.size()); }
    std::optional<SecretBytes> ask(const QString& caption) override; // UTF-8 of the answer
};

// The pause after a wrong password, noted but not waited.
class NoDelay final : public PasswordDelay {
public:
    QList<std::chrono::milliseconds> waits;
    void wait(std::chrono::milliseconds duration) override { waits.append(duration); }
};

// Gives the same answer to every optional warning and notes each one shown.
class ScriptedWarning final : public OptionalWarningService {
public:
    OptionalWarningAnswer answer;
    QList<OptionalWarning> shown;
    OptionalWarningAnswer show(const OptionalWarning& warning) override {
        shown.append(warning);
        return answer;
    }
};

// The cursor shape the program shows now, without a screen.
class RecordingDisplay final : public CursorDisplay {
public:
    CursorShape shape = CursorShape::Default;
    CursorShape current() const override { return shape; }
    void show(CursorShape next) override { shape = next; }
};

// Stands for the module windows of a main window while it is installed: closing them counts
// and runs the action given.
class ClosingModuleWindows final : public ModuleWindows {
public:
    explicit ClosingModuleWindows(std::function<void()> onClose = {})
        : m_onClose(std::move(onClose))
        , m_installed(*this) {}
    void closeAll() override {
        ++closed;
        if (m_onClose)
            m_onClose();
    }
    int closed = 0;

private:
    std::function<void()> m_onClose;
    ScopedService<ModuleWindows> m_installed;
};

// A clipboard of the test's own while installed: it records whether the last text was marked
// secret, and someone else's copy can be simulated by setting text directly.
class FakeClipboard final : public ClipboardAccess {
public:
    FakeClipboard()
        : m_installed(*this) {}
    QString text() const override { return current; }
    void setText(const QString& value, bool isSecret) override {
        current = value;
        secret = isSecret;
    }
    void clear() override {
        current.clear();
        secret = false;
        ++clears;
    }
    // The X PRIMARY selection: `selection` is what it holds, `ownSelection` whether the program
    // put it there.
    QString selectionText() const override { return selection; }
    bool ownsSelection() const override { return ownSelection; }
    void clearSelection() override {
        selection.clear();
        ownSelection = false;
    }
    QString current;
    bool secret = false;
    int clears = 0;
    QString selection;
    bool ownSelection = false;

private:
    ScopedService<ClipboardAccess> m_installed;
};

// Records what was handed to the desktop to open while installed; answers as told.
class RecordingShellOpener final : public ShellOpener {
public:
    RecordingShellOpener()
        : m_installed(*this) {}
    bool open(const QUrl& target) override {
        opened.append(target);
        return accept;
    }
    QList<QUrl> opened;
    bool accept = true;

private:
    ScopedService<ShellOpener> m_installed;
};

// A folder under the build tree where tests leave pictures and other output to look at.
QString outputPath(const QString& fileName);

QByteArray readFile(const QString& path);
// The permission bits of the entry itself (a link is not followed); -1 when there is none.
int modeOf(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Every file under the folder (relative path -> bytes), leaving out the hidden work folders of
// the engine and of a restore, so that "the folder is as it was" is one comparison.
QMap<QString, QByteArray> folderSnapshot(const QString& folder);

} // namespace tovik::test

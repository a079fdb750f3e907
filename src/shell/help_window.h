#pragma once

#include "shell/form_base.h"
#include "util/help.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;

// The program's own help: a window that shows the HTML pages built into the program, with a
// contents list, a keyword index, back and forward, and find in the page.
namespace tovik {

class HelpWindow : public QWidget, public tFormBase {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page ("backup.html", "security.html#options"), relative to the help root.
    void showPage(const QString& target);
    void showContentsList();
    void showKeywordIndex();

    // The page shown now, without the help root ("backup.html"), for tests.
    QString currentPage() const;
    // The pages and their lists are read, not edited: they keep the window's font rather than
    // the edit font the other controls take.
    void Aplicar_Apariencia() override;

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* indexList() const { return m_index; }
    QLineEdit* indexFilter() const { return m_indexFilter; }

    // Finds the text in the page, from the cursor on, wrapping round once. False when absent.
    bool findInPage(const QString& text, bool backwards = false);

    // Follows a link of a page: another page here, an outside address through the desktop.
    void followLink(const QUrl& link);

private:
    QWidget* buildNavigation();
    QWidget* buildFindBar();
    void fillIndex(const QString& filter);
    void markCurrentContentsRow();

    QTabWidget* m_tabs = nullptr;
    QListWidget* m_contents = nullptr;
    QListWidget* m_index = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QLineEdit* m_find = nullptr;
};

// The help service of the desktop program: the help window, made when first asked for.
class HelpWindowViewer final : public HelpViewer {
public:
    HelpWindowViewer();
    ~HelpWindowViewer() override;

    void showTopic(int context) override;
    void showContents() override;
    void showIndex() override;

    // The window, once made (null before the first request).
    HelpWindow* window() const { return m_window; }

private:
    HelpWindow& ensureWindow();

    QPointer<HelpWindow> m_window;
};

// F1 anywhere: the help of the highlighted item of an open menu, else of the focused control or
// the nearest of its parents that carries a help context, else of the active window, else the
// contents (10). Installed on the application.
class HelpKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The context F1 asks for, found as HelpKeyFilter describes. Any argument may be null.
int helpContextFor(QWidget* openPopup, QWidget* focused, QWidget* activeWindow);

// Installs the help window as the help service and the F1 filter on the application, for as
// long as the returned object lives. The program makes one at start.
class HelpInstallation {
public:
    HelpInstallation();
    ~HelpInstallation();
    HelpInstallation(const HelpInstallation&) = delete;
    HelpInstallation& operator=(const HelpInstallation&) = delete;

    HelpWindowViewer& viewer() { return *m_viewer; }

private:
    std::unique_ptr<HelpWindowViewer> m_viewer;
    std::unique_ptr<ScopedService<HelpViewer>> m_service;
    std::unique_ptr<HelpKeyFilter> m_filter;
};

[[nodiscard]] std::unique_ptr<HelpInstallation> installHelp();

} // namespace tovik

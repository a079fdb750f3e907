#pragma once

#include "engine/query.h"
#include "security/navigator_settings.h"
#include "security/navigator_sites.h"
#include "shell/form_base.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QActionGroup;
class QBoxLayout;
class QMenu;
class QPushButton;

namespace tovik {

class TFormModuloDatos;

// A drop-down list of the Navigator that says when the user made a choice: the list closed up
// with an item selected, or Enter was pressed on it.
class NavigatorList final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_popupShown = false;
};

// The Protected Sites Navigator: a small window above every other one that lists the records
// with sites, opens a site's address and copies its user and passwords through the secret
// clipboard guard.
class TFormPasswords final : public QFrame, public tFormBase {
    Q_OBJECT
public:
    // The main window receives the request to show itself.
    explicit TFormPasswords(TFormModuloDatos& data, QWidget* mainWindow = nullptr);
    ~TFormPasswords() override;

    // Rebuilds the lists and shows the window; recordId -1 keeps the current selection, another
    // selects that record and visits its first site when the automatic visit is on.
    void Mostrar_Navegador(qint64 recordId, bool relayout);

    // Called after a copy while the main window is visible: puts it below the other windows
    // without activating it, so that the browser can come to the front.
    std::function<void()> lowerMainWindow;

    const NavigatorLayout& currentLayout() const { return m_layout; }
    QAction* action(const char* name) const;
    QMenu* popupMenu() const { return m_menu; }
    const SiteValues& currentSite() const { return m_site; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void buildActions();
    void buildMenu();
    QAction* addCommand(const char* name, const QString& caption, const QString& iconName,
                        const QKeySequence& shortcut, void (TFormPasswords::*slot)());
    QPushButton* addButton(const char* name, QAction* command);

    bool rebuildQuery();
    void nameChanged();
    void siteChanged();
    void autoVisit();
    void visitSite();
    void copyUser();
    void copyPassword1();
    void copyPassword2();
    void copyValue(const QString& value, CopiedValue what);
    void showCopied(CopiedValue what);
    void closeWindow();
    void openMainWindow();
    void restoreDefaults();
    void chooseLayout();

    QRect monitor() const;
    void applyStart();
    void layOut();
    void showButtonTexts();
    void saveSettings();

    TFormModuloDatos& m_data;
    QPointer<QWidget> m_mainWindow;
    engine::Query m_query;

    NavigatorList* cbNombre = nullptr;
    NavigatorList* cbEnlace = nullptr;
    QBoxLayout* m_bars = nullptr;
    QList<std::pair<QPushButton*, QAction*>> m_buttons;
    QMenu* m_menu = nullptr;

    NavigatorLayout m_layout;
    SiteValues m_site;
    QString m_stored;     // the site list of the selected record
    QString m_lastOpened; // the address opened last
    QDateTime m_lastAccess;
    bool m_closing = false;
    std::optional<QPoint> m_dragOffset;
};

} // namespace tovik

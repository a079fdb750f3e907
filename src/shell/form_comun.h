#pragma once

#include "data/memo_controls.h"
#include "shell/print_styles.h"
#include "util/service.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;

namespace tovik {

class TFormModuloDatos;
namespace engine {
class DataSet;
}

// The hidden window, created once at start, that holds what the module windows share: the
// shared actions, which forward to the active module as window messages (nothing happens when
// no module is active), the shared pop-up menus, the memo menu, the actions on a record's
// picture and the print styles. Actions whose windows do not exist yet are present and stay
// disabled whatever a module asks.
class TFormComun : public QWidget, public MemoMenu {
    Q_OBJECT
public:
    explicit TFormComun(QWidget* parent = nullptr);
    ~TFormComun() override;

    // The one instance of the process, while it exists.
    static TFormComun* current();

    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Enables an action unless its work is not available in this program yet.
    void setActionEnabled(const QString& name, bool enabled);
    bool isAvailable(const QAction* action) const;

    // The main window: some actions drop down its buttons when it is the active window.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    // The data module, for the record attachments.
    void setDataModule(TFormModuloDatos* module) { m_dataModule = module; }
    // Whether the find dialog holds a text to search again.
    bool hasSearchText() const { return m_hasSearchText; }
    void setHasSearchText(bool has) { m_hasSearchText = has; }

    // With on, the window runs find, repeat find and locate when their keys are released in
    // it; with off, it stops. Installing twice shows a warning.
    void Instalar_Teclas(QWidget* window, bool on);

    // The memo menu over a memo control.
    void popup(const MemoBinding& binding, const QPoint& globalPosition) override;
    // Brings the memo menu's items up to date for a control.
    void updateMemoMenu(QWidget* control);
    // The memo menu's delete command on a control.
    static void deleteInMemo(QWidget* control);

    // Picture of the active module's current record.
    bool addPictureFile(const QString& path);
    bool deletePicture();
    bool exportPicture(const QString& path);

    PrintStyles& printStyles() { return m_printStyles; }
    // Saves the print styles file; a failure is reported and returned.
    Result<void> savePrintStyles();

    // Word lists shared by the windows.
    static QStringList functionNames(bool plural);
    QStringList skinNames;

private:
    QAction* createAction(const char* name, const QString& text, const QKeySequence& shortcut = {},
                          int helpContext = 0, bool available = true);
    void forward(const char* name, int number, int wParam = 0, int lParam = 0);
    void createRecordActions();
    void createMenuActions();
    void createAttachmentActions();
    void createToolbarActions();
    void createMenus();
    void createMemoMenu();
    bool mainWindowActive() const;
    void pressMainWindowButton(const char* name);
    void fillToolbarMenu();
    void toggleToolbar(const char* name);
    void updatePictureMenu();
    engine::DataSet* activeDataSet() const;
    void afterAttachmentChange(engine::DataSet& dataSet);
    void chooseAndAddPicture();
    void chooseAndExportPicture();
    void memoCommand(const QString& name);

    QPointer<QWidget> m_mainWindow;
    TFormModuloDatos* m_dataModule = nullptr;
    QPointer<QWidget> m_memoTarget;
    PrintStyles m_printStyles;
    bool m_hasSearchText = false;
    ScopedService<MemoMenu> m_memoMenuScope{*this};
};

// Opens a link clicked in a record's document: web and mail addresses at once, anything else
// (a local file, a program) only after the user agrees. True when it was opened.
bool openDocumentLink(const QString& link);

} // namespace tovik

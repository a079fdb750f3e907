#pragma once

#include "shell/form_mdi.h"

#include <QPointer>
#include <memory>

namespace tovik {

class LookupEditor;

namespace grids {
class GridWidget;
class GridViewBase;
} // namespace grids

// The module window of a look-up table (groups, countries): its grid with a record counter, the
// record commands and the editor they run. The editor lives while the window is shown.
class LookupModuleWindow : public tFormMdi {
    Q_OBJECT
public:
    LookupModuleWindow(TFormModuloDatos& module, QWidget* owner, int function);
    ~LookupModuleWindow() override;

    grids::GridWidget* grid() const { return m_grid; }
    LookupEditor* editor() const { return m_editor.get(); }

protected:
    bool moduleMessage(const WindowMessage& message) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    virtual std::unique_ptr<LookupEditor> createEditor() = 0;
    // After a command the window may take the focus back to its grid.
    virtual void afterCommand() {}

    // A view of the table with the columns of these fields; the first added is shown first. The
    // name column is captioned as the editor labels the name.
    void addView(const QString& name, const QString& caption, grids::GridViewBase* view,
                 const QStringList& fields, const QString& nameCaption);
    // Hands the table to the grid once its views are added.
    void attachSource();

private:
    void runCommand(int command);
    QString columnCaption(const QString& field, const QString& nameCaption) const;

    grids::GridWidget* m_grid = nullptr;
    std::unique_ptr<LookupEditor> m_editor;
};

// The groups of function 12: name, notes and the bookkeeping columns.
class TFormGrupos final : public LookupModuleWindow {
    Q_OBJECT
public:
    TFormGrupos(TFormModuloDatos& module, QWidget* owner);

protected:
    std::unique_ptr<LookupEditor> createEditor() override;
};

} // namespace tovik

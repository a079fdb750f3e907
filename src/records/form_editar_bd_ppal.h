#pragma once

#include "records/record_editor_rules.h"
#include "shell/form_base.h"
#include "shell/session_end_run.h"
#include "util/result.h"

#include <QDialog>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace tovik {

class TFormModuloDatos;
class tGridMemo;

namespace engine {
class DataSet;
}

// The record editor of the protected sites: one record viewed, edited, added (empty or as a copy
// of the current one) or deleted. The records module keeps one and calls it with a mode.
class TFormEditarBdPpal : public QDialog, public tFormBase, public SessionEndingDialog {
    Q_OBJECT
public:
    enum Mode { View = 0, Edit = 1, Add = 2, Delete = 3 };

    TFormEditarBdPpal(TFormModuloDatos& module, QWidget* parent = nullptr);
    ~TFormEditarBdPpal() override;

    // Runs one call on the main query's current record. True when it ended with OK: the record
    // saved or deleted, or the view closed with OK.
    bool Editar_Registro(int mode, bool copy = false);

    // Enables OK in Edit and Add while the name is not empty; every change of the record runs it.
    void Actualizar_Boton_Aceptar();

    // The data set of the call in progress (the live query, or the main query in View); none
    // between calls.
    engine::DataSet* dataSet() const { return m_data; }
    // The Id the last Add or copy was saved under; 0 when none.
    qint64 lastSavedId() const { return m_savedId; }
    bool ready() const { return m_ready; }

    // The session ends with the record open (form_editar_bd_ppal_session.cpp).
    void endForSession() override;

    // The windows this one opens, replaceable so that they can be stood in for.
    using NewGroupFunction = std::function<std::optional<qint64>(
        TFormModuloDatos& module, QWidget* parent, const QString& typed, int functionNumber)>;
    NewGroupFunction newGroup;
    std::function<void(TFormModuloDatos& module, QWidget* owner)> openGroups;
    std::function<std::optional<QString>(QWidget* parent)> generatePassword;
    // The chosen file, or empty when the user cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)>
        chooseImageFile;
    std::function<QString(QWidget* parent, const QString& title, const QString& suggested)>
        chooseExportFile;

protected:
    void done(int result) override;
    void closing() override;

private:
    void buildWindow();
    QWidget* buildDataPage();
    QWidget* buildNotesPage();
    QWidget* buildDocumentPage();
    QWidget* buildImagePage();
    QLineEdit* nameCopy(const QString& objectName, QWidget* parent);
    void wireControls();

    // The steps of a call.
    engine::DataSet* prepareData(int modeNumber);
    Result<void> startChanges();
    void prepareWindow();
    void applyLook();
    void endCall();

    // The record in the controls, and the controls into the record.
    void Actualizar_Vista();
    void showName(const QString& name);
    void showImage();
    void updateImageButtons();
    void updatePageMarkers();
    void pageChanged();
    void writeValue(const QString& field, const QVariant& value);
    bool recordChanged() const;
    QVariantList currentValues() const;

    // Groups.
    void reloadGroups();
    void showGroup(const QVariant& id);
    void setGroup(const QVariant& id);
    void commitTypedGroup();
    void clearGroup();
    void openGroupsWindow();

    // Pictures.
    void browsePicture();
    void clearPicture();
    void exportPicture();
    QString pictureFolder() const;
    void rememberPictureFolder(const QString& folder);

    // OK and deleting.
    void accepted();
    bool saveRecord();
    bool deleteRecord();
    void navigate(void (*step)(engine::DataSet&));

    TFormModuloDatos& m_module;

    QToolBar* tbPpal = nullptr;
    QWidget* DbNav = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tsDatos = nullptr;
    QWidget* tsNotas = nullptr;
    QWidget* tsDocRTF = nullptr;
    QWidget* tsImagen = nullptr;
    QLineEdit* edNombre = nullptr;
    QComboBox* luGrupo = nullptr;
    QToolButton* BtnGrupos = nullptr;
    QToolButton* BtnLimpiarGrupo = nullptr;
    QWidget* PanelPasswords = nullptr;
    QPushButton* BtnGenerador = nullptr;
    QPlainTextEdit* mNotas = nullptr;
    QTextEdit* mDocRtf = nullptr;
    QScrollArea* ScrollBoxImagen = nullptr;
    QLabel* Imagen = nullptr;
    QPushButton* BtnBuscarImg = nullptr;
    QPushButton* BtnLimpiarImg = nullptr;
    QPushButton* BtnExportarImg = nullptr;
    QLabel* LblNumBytesImg = nullptr;
    QLineEdit* edNombreNotas = nullptr;
    QLineEdit* edNombreRtf = nullptr;
    QLineEdit* edNombreImagen = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    EditorMode m_mode = EditorMode::View;
    bool m_copy = false;
    bool m_ready = false;
    bool m_closing = false;
    bool m_loading = false;
    bool m_askingGroup = false;
    qint64 m_sourceId = 0;
    qint64 m_savedId = 0;
    engine::DataSet* m_data = nullptr;
    QVariantList m_valuesAtStart;
    std::function<void(engine::DataSet&)> m_heldScroll;
    std::unique_ptr<tGridMemo> m_gridMemo;
    QString m_pictureFolder;
};

} // namespace tovik

#include "records/lookup_modules.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "errors/error_reporter.h"
#include "records/form_editar_grupo.h"
#include "records/form_grupos.h"
#include "records/form_paises.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

namespace tovik {

namespace {

// Ends the loop when the window it watches is hidden (closed).
class HideWatcher final : public QObject {
public:
    HideWatcher(QWidget& window, QEventLoop& loop)
        : QObject(&window)
        , m_window(window)
        , m_loop(loop) {
        window.installEventFilter(this);
    }

    // A minimised window is hidden too, but stays visible to Qt: only a real close ends the loop.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !m_window.isVisible())
            m_loop.quit();
        return false;
    }

private:
    QWidget& m_window;
    QEventLoop& m_loop;
};

// A module window shown on its own over the program until the user closes it.
// Undocked, the window would keep the place it had inside its owner, which may lie partly off
// the screen: it opens centred on its owner's screen, no larger than that screen's free area.
void placeOnScreen(QWidget& window) {
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QScreen* screen = owner && owner->screen() ? owner->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window.resize(window.size().boundedTo(area.size()));
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

void runModal(LookupModuleWindow& window) {
    window.setDocked(false);
    placeOnScreen(window);
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    const HideWatcher watcher(window, loop);
    window.show();
    if (window.isVisible())
        loop.exec();
}

} // namespace

void openGroupsModule(TFormModuloDatos& module, QWidget* owner) {
    TFormGrupos window(module, owner);
    runModal(window);
}

void openCountriesModule(TFormModuloDatos& module, QWidget* owner) {
    TFormPaises window(module, owner);
    runModal(window);
}

// Only the groups of function 12 exist; any other function number is taken as the groups'.
std::optional<qint64> Nuevo_Grupo_Desde_Lookup(TFormModuloDatos& module, QWidget* parent,
                                               const QString& typed, int functionNumber) {
    const int function = functionNumber == FunctionGroups ? functionNumber : FunctionGroups;
    engine::Table& groups = module.aux->TblGrupos;
    if (!groups.isOpen()) {
        if (auto opened = groups.open(); !opened) {
            reportFailure(opened.failure(),
                          QStringLiteral("The Groups table could not be opened."));
            return std::nullopt;
        }
    }
    TFormEditarGrupo editor(groups, function, parent);
    if (!editor.Editar_Grupo(2, typed.trimmed()))
        return std::nullopt;
    return groups.lastInsertId();
}

} // namespace tovik

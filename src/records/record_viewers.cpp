#include "records/record_viewers.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "records/form_ver_imagenes.h"
#include "records/form_ver_memo.h"
#include "shell/form_mdi.h"

#include <QApplication>
#include <QScopeGuard>

namespace tovik {

RecordViewers::RecordViewers() = default;
RecordViewers::~RecordViewers() = default;

void RecordViewers::open(const MemoBinding& binding) {
    Ver_Memo(binding);
}

void RecordViewers::open(tFormMdi& module) {
    // One image viewer at a time: a second request while it is open does nothing.
    if (m_imageViewerOpen || !module.Tabla || !module.Tabla->isOpen())
        return;
    m_imageViewerOpen = true;
    const auto closed = qScopeGuard([this] { m_imageViewerOpen = false; });
    ImageViewerCall call;
    call.dataSet = module.Tabla;
    call.function = module.iFuncion;
    call.captionFormat =
        QStringLiteral("[") + functionName(module.iFuncion, true) + QStringLiteral(": %s]");
    call.nameField = TFormModuloDatos::Campo_Nombre(module.iFuncion);
    Ver_Imagenes(call, &module);
}

QIcon viewerIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    const QString symbolic = themeName + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic))
        return QIcon::fromTheme(symbolic);
    return QApplication::style()->standardIcon(fallback);
}

} // namespace tovik

#pragma once

#include "data/memo_controls.h"
#include "shell/image_viewer_access.h"

#include <QIcon>
#include <QStyle>

// The memo viewer TFormVerMemo and the image viewer TFormVerImagenes, installed at start as the
// services that open them.
namespace tovik {

class RecordViewers final : public MemoViewer, public ImageViewerAccess {
public:
    RecordViewers();
    ~RecordViewers() override;
    void open(const MemoBinding& binding) override; // Ver_Memo
    void open(tFormMdi& module) override;           // Ver_Imagenes for the module

private:
    bool m_imageViewerOpen = false;
};

// A toolbar picture of the viewers: the desktop theme's (or its symbolic twin), else the
// style's standard one.
QIcon viewerIcon(const QString& themeName, QStyle::StandardPixmap fallback);

} // namespace tovik

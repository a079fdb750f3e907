#pragma once

#include "data/memo_controls.h"
#include "shell/image_viewer_access.h"

// The memo viewer TFormVerMemo and the image viewer TFormVerImagenes, installed at start as the
// services that open them.
namespace tovik {

class RecordViewers final : public MemoViewer, public ImageViewerAccess {
public:
    RecordViewers();
    ~RecordViewers() override;
    void open(const MemoBinding& binding) override; // Ver_Memo
    void open(tFormMdi& module) override;           // Ver_Imagenes for the module
};

} // namespace tovik

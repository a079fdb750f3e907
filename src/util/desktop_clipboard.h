#pragma once

#include "util/clipboard.h"

// The desktop's clipboard. A secret carries the hint that asks clipboard managers not to keep it.
namespace tovik {

class DesktopClipboard final : public ClipboardAccess {
public:
    QString text() const override;
    void setText(const QString& text, bool secret) override;
    void clear() override;
    QString selectionText() const override;
    bool ownsSelection() const override;
    void clearSelection() override;
};

} // namespace tovik

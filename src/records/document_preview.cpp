#include "records/document_preview.h"

namespace tovik {

QString documentPlainText(const QString& storedDocument) {
    return storedDocument;
}

} // namespace tovik

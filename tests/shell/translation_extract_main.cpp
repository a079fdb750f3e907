// Prints, as rows of the table source, the design texts of the catalogued windows that the
// English table does not cover yet; the text itself stands in for the translation.
#include "design_texts.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

using namespace tovik;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString source = args.size() > 1 ? args.at(1) : QStringLiteral(TOVIK_TRANSLATION_SOURCE);
    QTextStream err(stderr);
    const Result<QList<LanguageRow>> rows = readLanguageSource(source);
    if (!rows) {
        err << "tovik-translation-extract: " << rows.message() << Qt::endl;
        return 1;
    }
    const LanguageTable table(*rows);
    test::WindowCatalogue catalogue;
    if (!catalogue.isReady()) {
        err << "tovik-translation-extract: the windows' fixture could not be made" << Qt::endl;
        return 1;
    }
    QList<LanguageRow> missing;
    for (const test::CatalogueEntry& entry : catalogue.entries()) {
        const std::unique_ptr<QWidget> window = entry.create();
        for (const test::DesignText& text : test::uncovered(test::designTexts(*window), table)) {
            const LanguageRow row = test::rowFor(text);
            const bool known = std::any_of(missing.begin(), missing.end(), [&](const auto& m) {
                return m.sForm == row.sForm && m.sControl == row.sControl && m.sCampo == row.sCampo;
            });
            if (!known)
                missing.append(row);
        }
    }
    QTextStream(stdout) << QString::fromUtf8(languageSourceJson(missing));
    return 0;
}

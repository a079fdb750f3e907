// Opens the memo viewer or the image viewer over a temporary copy of the initial database, to
// look at them without the main window. Not installed.
//   viewers_demo --memo [--edit]
//   viewers_demo --image
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "options/options_store.h"
#include "records/form_ver_imagenes.h"
#include "records/form_ver_memo.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

using namespace tovik;

namespace {

// A landscape at dusk, so that the viewer has something worth looking at.
QByteArray samplePicture() {
    // Draws a 1280×850 picture in memory and returns it as JPEG bytes at quality 90, for the
    // Imagen column.
    QImage image(1280, 850, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 850);
    sky.setColorAt(0.0, QColor(28, 42, 92));
    sky.setColorAt(0.55, QColor(222, 120, 90));
    sky.setColorAt(1.0, QColor(250, 205, 140));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 226, 160));
    painter.drawEllipse(QPointF(880, 470), 90, 90);
    // Each ridge is a filled path from the bottom-left corner, through points every 20 pixels, to
    // the bottom-right corner. Each point's y lies above base by height times a 0-to-1 sine wave,
    // plus a ripple of 0.3 height. Phase shifts both waves, so the three ridges differ.
    const auto ridge = [&painter](const QColor& colour, int base, int height, double phase) {
        QPainterPath path(QPointF(0, 850));
        for (int x = 0; x <= 1280; x += 20) {
            const double y = base - height * (0.5 + 0.5 * std::sin(x / 170.0 + phase)) -
                             height * 0.3 * std::sin(x / 53.0 + phase * 2);
            path.lineTo(x, y);
        }
        path.lineTo(1280, 850);
        painter.setBrush(colour);
        painter.drawPath(path);
    };
    // Drawn back to front, each darker and lower, so nearer ridges cover farther ones.
    ridge(QColor(120, 70, 90), 620, 160, 0.4);
    ridge(QColor(70, 45, 70), 700, 130, 2.1);
    ridge(QColor(35, 28, 45), 800, 90, 4.0);
    // The painter is ended before the image is saved, so that all drawing is finished.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Multi-line text with indents and blank lines, written into the notes memo so the memo viewer has
// something to lay out.
const QString kNotes =
    QStringLiteral("Account opened in March 2016 at the main branch.\n"
                   "Customer number: 0048-2291-77 (printed on the back of the card).\n\n"
                   "Online banking\n"
                   "  - Two-step sign-in with the phone app; the backup codes are in the safe.\n"
                   "  - Transfers above 2 000 need the card reader.\n"
                   "  - Statements arrive on the 3rd of each month.\n\n"
                   "Branch contact: Ms. Ortega, +34 91 555 0142, Monday to Friday 9:00-14:00.\n\n"
                   "Security questions\n"
                   "  First school: asked for the town, not the name.\n"
                   "  Favourite book: the answer is stored in the site list, not here.\n\n"
                   "Last reviewed: 12 May 2026.");

} // namespace

// Sets up a temporary data folder and a scripted warning service, and reads the options. It then
// writes the sample notes and picture into two named rows of BdPpal, opens the main dataset and
// shows one viewer modally.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-password")));
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    test::ScriptedWarning warning;
    const ScopedService<OptionalWarningService> warningScope(warning);
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    // The upgraded and obsolete flags are only filled in and not used here.
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    TFormModuloDatos& module = *fixture.module();
    engine::Query update(module.DbBds);
    update.setSql(QStringLiteral("update BdPpal set mNotas = %1 where sNombre = 'Example Bank'")
                      .arg(engine::sqlQuote(kNotes)));
    if (!update.execSql())
        return 1;
    // The JPEG bytes go in as a hex blob literal x'…', so the binary data is written within the
    // statement text.
    update.setSql(QStringLiteral("update BdPpal set Imagen = x'%1' where sNombre = %2")
                      .arg(QString::fromLatin1(samplePicture().toHex()),
                           engine::sqlQuote(QStringLiteral("Ñandú photo club"))));
    if (!update.execSql())
        return 1;
    engine::DataSet& records = module.QryPpal;
    if (!records.open())
        return 1;

    if (args.contains(QStringLiteral("--image"))) {
        // locate makes the photo club row current; the viewer then reads it through dataSet and
        // nameField.
        records.locate(QStringLiteral("sNombre"), {QStringLiteral("Ñandú photo club")});
        ImageViewerCall call;
        call.dataSet = &records;
        call.function = FunctionMain;
        // The caption format keeps a %s for the viewer to fill.
        call.captionFormat =
            QStringLiteral("[") + functionName(FunctionMain, true) + QStringLiteral(": %s]");
        call.nameField = QStringLiteral("sNombre");
        TFormVerImagenes viewer(call);
        // The action is looked up by object name, so this name must stay in step with the
        // viewer's.
        viewer.findChild<QAction*>(QStringLiteral("AccAjustarAspectRatio"))->trigger();
        viewer.resize(1000, 700);
        viewer.exec();
        return 0;
    }

    records.locate(QStringLiteral("sNombre"), {QStringLiteral("Example Bank")});
    // With --edit, the dataset is put in edit state before the viewer opens; a failed edit ends
    // with 1.
    if (args.contains(QStringLiteral("--edit")) && !records.edit())
        return 1;
    // The viewer is given a plain text editor as its source, loaded with the current notes.
    QPlainTextEdit source;
    source.setPlainText(records.value(u"mNotas").toString());
    TFormVerMemo viewer({&source, &records, QStringLiteral("mNotas"), FunctionMain});
    viewer.exec();
    // Any edit still pending when the viewer closes is cancelled rather than posted.
    if (records.state() != engine::DataSetState::Browse)
        records.cancel();
    return 0;
}

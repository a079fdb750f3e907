// Opens the record editor in Edit mode on a sample record over a temporary copy of the initial
// database, to look at it. Not installed.
//   record_editor_demo [--page N]
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "options/options_store.h"
#include "records/form_editar_bd_ppal.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

using namespace tovik;

namespace {

// Draws a 320 by 200 picture with a centred caption and returns it as JPEG bytes at quality 90,
// for the record's Imagen column.
QByteArray samplePicture() {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x5e, 0x8e));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), 20, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("First Bank"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    TFormModuloDatos& module = *fixture.module();
    engine::Query insert(module.DbBds);
    // Two CR-terminated entries of five fields each; the second has an empty address and user.
    const QString sites = QStringLiteral("Online banking\rhttps://bank.example\rana\rs3cret\r\r"
                                         "Card PIN\r\r\r1234\r\r");
    // sqlQuote quotes the memo text, and the picture goes in as a hex blob literal built from its
    // bytes.
    insert.setSql(
        QStringLiteral(
            "insert into BdPpal (sNombre, mNotas, mPasswords, Imagen) values ('First Bank', "
            "'Branch 12, Main Street.\nCustomer number 0042.', %1, x'%2')")
            .arg(engine::sqlQuote(sites), QString::fromLatin1(samplePicture().toHex())));
    if (!insert.execSql())
        return 1;
    // The editor works on QryPpal's current record, so the new row must be located by name first.
    if (!module.QryPpal.open() ||
        !module.QryPpal.locate(QStringLiteral("sNombre"), {QStringLiteral("First Bank")}))
        return 1;
    TFormEditarBdPpal editor(module);
    const int page = args.indexOf(QStringLiteral("--page"));
    // --page must be followed by a number. Index 0 of the arguments is the program itself, hence
    // page > 0.
    if (page > 0 && page + 1 < args.size()) {
        const int index = args.at(page + 1).toInt();
        // The tab switch waits 300 ms so the editor is on screen first.
        QTimer::singleShot(300, &editor, [&editor, index] {
            editor.findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentIndex(index);
        });
    }
    // No app.exec() follows, so the timer above only fires if Editar_Registro runs an event loop
    // of its own.
    editor.Editar_Registro(TFormEditarBdPpal::Edit);
    return 0;
}

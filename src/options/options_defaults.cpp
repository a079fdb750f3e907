/*
 * Fills the options record with its defaults. Opciones_Defecto clears the record and then writes,
 * in this order, the general switches and numbers, the security part, the backup and icon folders,
 * the fonts and colours, and the connection block. The monitor width decides three switches and
 * whether the information font is bold. Opciones_Defecto_Sin_Seguridad keeps the security part's
 * bytes around that full reset. Apariencia_Defecto resets only the fonts, only the colours, or
 * both.
 */
#include "options/options_defaults.h"

#include "util/program_folders.h"

#include <algorithm>

namespace tovik {

namespace {

// Colours use the 0x00BBGGRR order of FontRecord::colour.
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kNavy = 0x800000;
constexpr quint32 kWhite = 0xFFFFFF;

constexpr qint32 kConnectionNumber = 12019;
constexpr qint32 kUnusedWord = 1200;

void setTrue(OptionsRecord& record, std::initializer_list<opt::BoolField> fields) {
    for (const opt::BoolField field : fields)
        record.set(field, true);
}

void setGeneralDefaults(OptionsRecord& record, const DisplayMetrics& display) {
    using namespace opt;
    setTrue(record,
            {fBotonera, fBarraEstado, fShowHint, fAvisoDatosInseguros, fCambiarVentanaInfo,
             fBarraTareas, fPosicionVentanas, fParamVentanas, fPanelTitulo, fConfirmarBorrar,
             fVerTabsInfo, fMaximizarMemos, fExpandirGrupos, fAvisoSitiosSinClave,
             fAvisoCamposSinClave, fAvisarBackup, fNombresBotones, fDegradado});
    record.set(iPosBotonera, quint8{1});
    record.set(iEdicionLookup, 1);
    record.set(iUltimaPagina, -1);
    record.set(iDiasBackup, 10);
    record.set(iVentanaIni, 1);
    record.set(unusedWord6110, kUnusedWord);
    // Each switch has its own threshold. fOcultarBarraTitulo is set only below 1024, fGridsBold
    // only above 800 (so exactly 800 gives false), and fWrapToolBars from 641 up.
    record.set(fOcultarBarraTitulo, display.monitorWidth < 1024);
    record.set(fGridsBold, display.monitorWidth > 800);
    record.set(fWrapToolBars, display.monitorWidth > 640);
}

void setSecurityDefaults(OptionsRecord& record) {
    using namespace opt;
    // Every byte of the security part that is not set below is zero, whatever the record held
    // before.
    const auto start = record.bytes().first(kSecurityPartSize);
    std::fill(start.begin(), start.end(), std::uint8_t{0});
    record.set(sVersion, u"0.00");
    record.set(iMinutosClavePasswords, quint8{10});
    record.set(iMinutosClaveCampos, quint8{10});
    record.set(dFechaUltimoBackup, 0.0);
}

void setConnectionDefaults(OptionsRecord& record) {
    using namespace opt;
    // The connection block is first set from an empty view, and then its number and flag are
    // written into it.
    record.set(connection, QByteArrayView());
    record.set(conn::number, kConnectionNumber);
    record.set(conn::flag, quint8{0});
}

// grown and bold take their font by value, so they can be chained without changing the forms font
// they start from.
FontRecord grown(FontRecord font, int points) {
    font.size += points;
    return font;
}

FontRecord bold(FontRecord font) {
    font.style |= FontRecord::Bold;
    return font;
}

void setDefaultFonts(OptionsRecord& record, const DisplayMetrics& display) {
    using namespace opt;
    const FontRecord forms = defaultWindowFont();
    record.set(rFontForms, forms);
    record.set(rFontCabeceraGrids, forms);
    record.set(rFontGrids, forms);
    record.set(rFontEdicion, bold(forms));
    // The memo editing font is bold and one point larger: 9 points from the 8-point window font.
    record.set(rFontEdicionMemo, grown(bold(forms), 1));

    FontRecord info = grown(forms, 1);
    info.colour = kNavy;
    // Above 800 pixels the information font is bold too. At 800 or less it stays regular, 9-point
    // and navy.
    if (display.monitorWidth > 800)
        info = bold(info);
    record.set(rFontInfo, info);

    record.set(rFontImp, forms);
    FontRecord memo = grown(forms, 1);
    // Black is set explicitly here rather than taken from the window font's colour.
    memo.colour = kBlack;
    record.set(rFontMemoImp, memo);
}

void setDefaultColours(OptionsRecord& record) {
    using namespace opt;
    record.set(cTextoResaltado, kNavy);
    record.set(cGrids, kWhite);
    record.set(cEspecialGrids, quint32{0xFFF9FF});
    record.set(cControlesInfo, kWhite);
    record.set(cCamposConFoco, quint32{0xFFFFE0});
}

} // namespace

FontRecord defaultWindowFont() {
    FontRecord font;
    font.name = QStringLiteral("Arial");
    font.size = 8;
    font.style = 0;
    font.colour = kBlack;
    font.charset = 1;
    return font;
}

void Opciones_Defecto(OptionsRecord& record, const DisplayMetrics& display) {
    record.clear();
    setGeneralDefaults(record, display);
    setSecurityDefaults(record);
    record.set(opt::sDirBackup, Directorio_Datos_Programa());
    record.set(opt::sDirIconos, Directorio_Iconos());
    // FontsAndColours passes both tests in Apariencia_Defecto, so both fonts and colours are
    // written.
    Apariencia_Defecto(record, AppearancePart::FontsAndColours, display);
    setConnectionDefaults(record);
    // The rich-text editor block keeps zeros until that editor supplies its own defaults.
}

void Opciones_Defecto_Sin_Seguridad(OptionsRecord& record, const DisplayMetrics& display) {
    // The first kSecurityPartSize bytes are copied before the full reset and written back
    // afterwards, so only the bytes after the security part take defaults.
    const QByteArray kept = record.toByteArray().first(opt::kSecurityPartSize);
    Opciones_Defecto(record, display);
    record.overwriteStart(kept);
}

void Apariencia_Defecto(OptionsRecord& record, AppearancePart what, const DisplayMetrics& display) {
    // FontsOnly skips the colours and ColoursOnly skips the fonts.
    if (what != AppearancePart::ColoursOnly)
        setDefaultFonts(record, display);
    if (what != AppearancePart::FontsOnly)
        setDefaultColours(record);
}

} // namespace tovik

/*
 * Builds compile-time tables of every field's byte span and checks them with static_assert, so a
 * misplaced or overlapping offset stops the build rather than corrupting the file. It then
 * implements OptionsRecord's typed get/set pairs, each handing the descriptor's offset to the
 * recordbytes helpers over the fixed byte array. Font and block accessors also check their range
 * at run time, giving an empty result or doing nothing when it falls outside. toByteArray and
 * overwriteStart move the whole record to and from the file's bytes.
 */
#include "options/options_record.h"

#include "options/record_bytes.h"

#include <algorithm>
#include <cstring>

namespace tovik {

namespace opt {

namespace {

// Stringizes the descriptor's name and reads its offset and size, so each entry names its field
// once.
#define TOVIK_SPAN(field)                                                                          \
    FieldSpan {                                                                                    \
#field, field.offset, field.size()                                                         \
    }

// The order of this list is what inOrderWithin checks, so a new field must go in at its offset's
// place or the build fails.
constexpr std::array kAllFields = {
    TOVIK_SPAN(sVersion),
    TOVIK_SPAN(fEmpaquetarDatos),
    TOVIK_SPAN(fClaveGeneral),
    TOVIK_SPAN(fClaveRestaurar),
    TOVIK_SPAN(fClaveOpciones),
    TOVIK_SPAN(fClaveSeguridad),
    TOVIK_SPAN(iNumArranques),
    TOVIK_SPAN(dFechaUltimoArranque),
    TOVIK_SPAN(dHoraUltimoArranque),
    TOVIK_SPAN(fHayClave),
    TOVIK_SPAN(dFechaUltimoBackup),
    TOVIK_SPAN(fClavePasswords),
    TOVIK_SPAN(iMinutosClavePasswords),
    TOVIK_SPAN(fClaveCampos),
    TOVIK_SPAN(iMinutosClaveCampos),
    TOVIK_SPAN(idleLockMinutes),
    TOVIK_SPAN(iInicioProg),
    TOVIK_SPAN(fPosicionVentanas),
    TOVIK_SPAN(fParamVentanas),
    TOVIK_SPAN(fBotonera),
    TOVIK_SPAN(fNombresBotones),
    TOVIK_SPAN(fBarraEstado),
    TOVIK_SPAN(fGridsBold),
    TOVIK_SPAN(fMaximizarMemos),
    TOVIK_SPAN(iNombreFichBackup),
    TOVIK_SPAN(fVerRegBorrar),
    TOVIK_SPAN(fAvisoDatosInseguros),
    TOVIK_SPAN(fShowHint),
    TOVIK_SPAN(fAvisarBackup),
    TOVIK_SPAN(fBarraTareas),
    TOVIK_SPAN(fIconizarInicio),
    TOVIK_SPAN(fPanelTitulo),
    TOVIK_SPAN(fVerTabsInfo),
    TOVIK_SPAN(iDiasBackup),
    TOVIK_SPAN(iPosBotonera),
    TOVIK_SPAN(fWrapToolBars),
    TOVIK_SPAN(fConfirmarBorrar),
    TOVIK_SPAN(rFontImp),
    TOVIK_SPAN(connection),
    TOVIK_SPAN(sDirIconos),
    TOVIK_SPAN(sDirImagenes),
    TOVIK_SPAN(fTextoUsrCabInformes),
    TOVIK_SPAN(sTextoUsrCabInformes),
    TOVIK_SPAN(fTextoUsrPieInformes),
    TOVIK_SPAN(sTextoUsrPieInformes),
    TOVIK_SPAN(cTextoResaltado),
    TOVIK_SPAN(cGrids),
    TOVIK_SPAN(cEspecialGrids),
    TOVIK_SPAN(cControlesInfo),
    TOVIK_SPAN(cCamposConFoco),
    TOVIK_SPAN(rFontForms),
    TOVIK_SPAN(rFontCabeceraGrids),
    TOVIK_SPAN(rFontGrids),
    TOVIK_SPAN(rFontEdicion),
    TOVIK_SPAN(rFontInfo),
    TOVIK_SPAN(rFontMemoImp),
    TOVIK_SPAN(sDirBackup),
    TOVIK_SPAN(rFontEdicionMemo),
    TOVIK_SPAN(iEstadoVentana),
    TOVIK_SPAN(iLeft),
    TOVIK_SPAN(iTop),
    TOVIK_SPAN(iWidth),
    TOVIK_SPAN(iHeight),
    TOVIK_SPAN(iVentanaIni),
    TOVIK_SPAN(richTextEditor),
    TOVIK_SPAN(imageViewer),
    TOVIK_SPAN(imagePrintDialog),
    TOVIK_SPAN(fCambiarVentanaInfo),
    TOVIK_SPAN(unusedWord6110),
    TOVIK_SPAN(iUltimaPagina),
    TOVIK_SPAN(iEdicionLookup),
    TOVIK_SPAN(iFiltroLookup),
    TOVIK_SPAN(fTabsMultiLinea),
    TOVIK_SPAN(fDegradado),
    TOVIK_SPAN(sDirDocumentos),
    TOVIK_SPAN(spreadsheetWindow),
    TOVIK_SPAN(spreadsheetSettings),
    TOVIK_SPAN(spreadsheetFolder),
    TOVIK_SPAN(recordsModule),
    TOVIK_SPAN(fExpandirGrupos),
    TOVIK_SPAN(fOcultarBarraTitulo),
    TOVIK_SPAN(fOcultarBarraEdicion),
    TOVIK_SPAN(fOcultarBarraGrupos),
    TOVIK_SPAN(fOcultarBarraFiltros),
    TOVIK_SPAN(fBarraModulosAbiertos),
    TOVIK_SPAN(iSkin),
    TOVIK_SPAN(recordEditor),
    TOVIK_SPAN(fAvisoSitiosSinClave),
    TOVIK_SPAN(fAvisoCamposSinClave),
    TOVIK_SPAN(navigator),
    TOVIK_SPAN(fPresentarNavegadorInicio),
    TOVIK_SPAN(recordsModuleSecond),
    TOVIK_SPAN(passwordGenerator),
};

// Written out by hand because the names are qualified; flag (1658) comes before text4 (1642) here,
// which is why this table is sorted before it is checked.
constexpr std::array kConnectionFields = {
    FieldSpan{"conn::text1", conn::text1.offset, conn::text1.size()},
    FieldSpan{"conn::text2", conn::text2.offset, conn::text2.size()},
    FieldSpan{"conn::number", conn::number.offset, conn::number.size()},
    FieldSpan{"conn::text3", conn::text3.offset, conn::text3.size()},
    FieldSpan{"conn::flag", conn::flag.offset, conn::flag.size()},
    FieldSpan{"conn::text4", conn::text4.offset, conn::text4.size()},
};

#undef TOVIK_SPAN

// Each span starts at or after the end of the one before it and ends inside [first, last).
template <std::size_t N>
constexpr bool inOrderWithin(const std::array<FieldSpan, N>& spans, int first, int last) {
    // Starting end at first makes a span that begins before the range fail; e.g. sVersion {0, 4}
    // ends at 5, so fEmpaquetarDatos at 5 passes.
    int end = first;
    for (const FieldSpan& span : spans) {
        // Gaps between spans are allowed; only zero size, overlap with the previous span, or
        // running past last fails.
        if (span.size <= 0 || span.offset < end || span.offset + span.size > last)
            return false;
        end = span.offset + span.size;
    }
    return true;
}

// std::sort is constexpr from C++20, which lets this run inside a static_assert.
template <std::size_t N>
constexpr std::array<FieldSpan, N> sortedByOffset(std::array<FieldSpan, N> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const FieldSpan& a, const FieldSpan& b) { return a.offset < b.offset; });
    return spans;
}

// The last entry, passwordGenerator {10033, 595}, ends at 10628, one byte inside kRecordSize.
static_assert(inOrderWithin(kAllFields, 0, kRecordSize),
              "options fields must be listed in offset order, inside the record, not overlapping");
// The six connection fields run from 1350 to 1659, within the block's end at 1662.
static_assert(inOrderWithin(sortedByOffset(kConnectionFields), connection.offset,
                            connection.offset + connection.size()),
              "connection fields must lie inside the connection block without overlapping");

} // namespace

// Views over static arrays, valid for the whole run.
std::span<const FieldSpan> allFields() {
    return kAllFields;
}
std::span<const FieldSpan> connectionFields() {
    return kConnectionFields;
}

} // namespace opt

namespace {

// Descriptors are checked at compile time; this guards one built at run time with bad numbers.
bool inRecord(int offset, int size) {
    // E.g. offset 10628 with size 2 reaches 10630, past the 10629-byte record, and fails.
    return offset >= 0 && size >= 0 && offset + size <= OptionsRecord::kSize;
}

} // namespace

// Any nonzero byte reads as true; set writes only 0 or 1.
bool OptionsRecord::get(opt::BoolField field) const {
    return recordbytes::readByte(m_bytes, field.offset) != 0;
}

void OptionsRecord::set(opt::BoolField field, bool value) {
    recordbytes::writeByte(m_bytes, field.offset, value ? 1 : 0);
}

quint8 OptionsRecord::get(opt::ByteField field) const {
    return recordbytes::readByte(m_bytes, field.offset);
}

void OptionsRecord::set(opt::ByteField field, quint8 value) {
    recordbytes::writeByte(m_bytes, field.offset, value);
}

qint32 OptionsRecord::get(opt::Int32Field field) const {
    return recordbytes::readInt32(m_bytes, field.offset);
}

void OptionsRecord::set(opt::Int32Field field, qint32 value) {
    recordbytes::writeInt32(m_bytes, field.offset, value);
}

quint32 OptionsRecord::get(opt::ColourField field) const {
    return recordbytes::readUInt32(m_bytes, field.offset);
}

void OptionsRecord::set(opt::ColourField field, quint32 value) {
    recordbytes::writeUInt32(m_bytes, field.offset, value);
}

double OptionsRecord::get(opt::DateField field) const {
    return recordbytes::readDouble(m_bytes, field.offset);
}

void OptionsRecord::set(opt::DateField field, double dayNumber) {
    recordbytes::writeDouble(m_bytes, field.offset, dayNumber);
}

QString OptionsRecord::get(opt::TextField field) const {
    return recordbytes::readText(m_bytes, field.offset, field.maxChars);
}

// The field occupies maxChars + 1 bytes in the record.
void OptionsRecord::set(opt::TextField field, QStringView value) {
    recordbytes::writeText(m_bytes, field.offset, field.maxChars, value);
}

// A descriptor outside the record yields a default-constructed FontRecord; first<kSize> gives the
// fixed-extent span the reader takes.
FontRecord OptionsRecord::get(opt::FontField field) const {
    if (!inRecord(field.offset, field.size()))
        return {};
    return readFontRecord(
        std::span<const std::uint8_t>(m_bytes).subspan(field.offset).first<FontRecord::kSize>());
}

// A descriptor outside the record is ignored without any report.
void OptionsRecord::set(opt::FontField field, const FontRecord& value) {
    if (!inRecord(field.offset, field.size()))
        return;
    writeFontRecord(
        std::span<std::uint8_t>(m_bytes).subspan(field.offset).first<FontRecord::kSize>(), value);
}

QByteArray OptionsRecord::get(opt::BlockField field) const {
    const auto block = bytes(field);
    return QByteArray(reinterpret_cast<const char*>(block.data()), block.size());
}

// Zeroing first keeps no stale tail: 10 bytes written to imageViewer's 170 leave the other 160
// zero. An out-of-range block gives an empty span, so nothing is written.
void OptionsRecord::set(opt::BlockField field, QByteArrayView value) {
    const auto block = bytes(field);
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    const auto count = std::min<std::size_t>(block.size(), value.size());
    std::memcpy(block.data(), value.data(), count);
}

std::span<const std::uint8_t> OptionsRecord::bytes(opt::BlockField field) const {
    // Checks length, the same number size() returns for a block.
    if (!inRecord(field.offset, field.length))
        return {};
    return std::span<const std::uint8_t>(m_bytes).subspan(field.offset, field.length);
}

std::span<std::uint8_t> OptionsRecord::bytes(opt::BlockField field) {
    if (!inRecord(field.offset, field.length))
        return {};
    return std::span<std::uint8_t>(m_bytes).subspan(field.offset, field.length);
}

// Always the full kSize bytes, which is exactly what the options file holds.
QByteArray OptionsRecord::toByteArray() const {
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), kSize);
}

// Bytes past the data keep their current values; for a short, older file the store loads defaults
// first, so e.g. a 6000-byte file leaves bytes 6000 onward at their defaults.
void OptionsRecord::overwriteStart(QByteArrayView data) {
    const auto count = std::min<std::size_t>(m_bytes.size(), data.size());
    std::memcpy(m_bytes.data(), data.data(), count);
}

} // namespace tovik

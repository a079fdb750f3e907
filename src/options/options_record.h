#pragma once

#include "options/font_record.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

// The options record: one fixed layout of 10 629 bytes, kept in memory for the whole run and
// stored byte for byte in the options file. Fields are reached through typed descriptors
// (opt::fHayClave, opt::sDirBackup ...) so that an offset is written once, here.
namespace tovik {

namespace opt {

inline constexpr int kRecordSize = 10629;

struct BoolField {
    int offset;
    constexpr int size() const { return 1; }
};
struct ByteField {
    int offset;
    constexpr int size() const { return 1; }
};
struct Int32Field {
    int offset;
    constexpr int size() const { return 4; }
};
struct ColourField {
    int offset;
    constexpr int size() const { return 4; }
};
// A day number (see day_numbers.h) stored as an 8-byte IEEE double.
struct DateField {
    int offset;
    constexpr int size() const { return 8; }
};
struct TextField {
    int offset;
    int maxChars;
    constexpr int size() const { return maxChars + 1; }
};
struct FontField {
    int offset;
    constexpr int size() const { return FontRecord::kSize; }
};
// A block whose inner layout belongs to the window or module that uses it.
struct BlockField {
    int offset;
    int length;
    constexpr int size() const { return length; }
};

// Colours are 0x00BBGGRR; this value means "none".
inline constexpr quint32 kNoColour = 0x1FFFFFFF;

// Version key and security switches.
inline constexpr TextField sVersion{0, 4};
inline constexpr BoolField fEmpaquetarDatos{5};
inline constexpr BoolField fClaveGeneral{6};
inline constexpr BoolField fClaveRestaurar{7};
inline constexpr BoolField fClaveOpciones{8};
inline constexpr BoolField fClaveSeguridad{9};
inline constexpr Int32Field iNumArranques{10};
inline constexpr DateField dFechaUltimoArranque{18};
inline constexpr DateField dHoraUltimoArranque{26};
inline constexpr BoolField fHayClave{34};
inline constexpr DateField dFechaUltimoBackup{163};
inline constexpr BoolField fClavePasswords{194};
inline constexpr ByteField iMinutosClavePasswords{195};
inline constexpr BoolField fClaveCampos{196};
inline constexpr ByteField iMinutosClaveCampos{197};
// Lock the program after this many minutes without input (0: never). It lives in the first byte
// of the unused stretch after the security switches, so that the defaults button keeps it with
// them and older files, which hold zero there, read as "never".
inline constexpr ByteField idleLockMinutes{198};

// Bytes 0 to 697 hold the fields above; the defaults button of the options dialog keeps them.
inline constexpr int kSecurityPartSize = 698;

// General switches.
inline constexpr ByteField iInicioProg{698};
inline constexpr BoolField fPosicionVentanas{699};
inline constexpr BoolField fParamVentanas{700};
inline constexpr BoolField fBotonera{701};
inline constexpr BoolField fNombresBotones{702};
inline constexpr BoolField fBarraEstado{703};
inline constexpr BoolField fGridsBold{704};
inline constexpr BoolField fMaximizarMemos{705};
inline constexpr ByteField iNombreFichBackup{706};
inline constexpr BoolField fVerRegBorrar{707};
inline constexpr BoolField fAvisoDatosInseguros{708};
inline constexpr BoolField fShowHint{709};
inline constexpr BoolField fAvisarBackup{710};
inline constexpr BoolField fBarraTareas{711};
inline constexpr BoolField fIconizarInicio{712};
inline constexpr BoolField fPanelTitulo{713};
inline constexpr BoolField fVerTabsInfo{714};
inline constexpr Int32Field iDiasBackup{715};
inline constexpr ByteField iPosBotonera{719};
inline constexpr BoolField fWrapToolBars{720};
inline constexpr BoolField fConfirmarBorrar{977};
inline constexpr FontField rFontImp{978};

// A reserved block: only its defaults are ever written.
inline constexpr BlockField connection{1350, 312};
namespace conn {
inline constexpr TextField text1{1350, 255};
inline constexpr TextField text2{1606, 15};
inline constexpr Int32Field number{1622};
inline constexpr TextField text3{1626, 15};
inline constexpr TextField text4{1642, 15};
inline constexpr ByteField flag{1658};
} // namespace conn

// Folders and report texts.
inline constexpr TextField sDirIconos{1662, 255};
inline constexpr TextField sDirImagenes{1918, 255};
inline constexpr BoolField fTextoUsrCabInformes{2174};
inline constexpr TextField sTextoUsrCabInformes{2175, 50};
inline constexpr BoolField fTextoUsrPieInformes{2226};
inline constexpr TextField sTextoUsrPieInformes{2227, 50};

// Colours and fonts.
inline constexpr ColourField cTextoResaltado{2790};
inline constexpr ColourField cGrids{2794};
inline constexpr ColourField cEspecialGrids{2798};
inline constexpr ColourField cControlesInfo{2802};
inline constexpr ColourField cCamposConFoco{2806};
inline constexpr FontField rFontForms{3310};
inline constexpr FontField rFontCabeceraGrids{3426};
inline constexpr FontField rFontGrids{3542};
inline constexpr FontField rFontEdicion{3658};
inline constexpr FontField rFontInfo{3774};
inline constexpr FontField rFontMemoImp{3890};
inline constexpr TextField sDirBackup{4006, 255};
inline constexpr FontField rFontEdicionMemo{4262};

// Main window.
inline constexpr ByteField iEstadoVentana{4378};
inline constexpr Int32Field iLeft{4379};
inline constexpr Int32Field iTop{4383};
inline constexpr Int32Field iWidth{4387};
inline constexpr Int32Field iHeight{4391};
inline constexpr Int32Field iVentanaIni{4445};

inline constexpr BlockField richTextEditor{4449, 1378};
inline constexpr BlockField imageViewer{5827, 170};
inline constexpr BlockField imagePrintDialog{5997, 112};

inline constexpr BoolField fCambiarVentanaInfo{6109};
inline constexpr Int32Field unusedWord6110{6110}; // set to 1200 by the defaults, never read
inline constexpr Int32Field iUltimaPagina{6114};
inline constexpr Int32Field iEdicionLookup{6118};
inline constexpr Int32Field iFiltroLookup{6122};
inline constexpr BoolField fTabsMultiLinea{6126};
inline constexpr BoolField fDegradado{6201};
inline constexpr TextField sDirDocumentos{6202, 255};

inline constexpr BlockField spreadsheetWindow{7054, 67};
inline constexpr BlockField spreadsheetSettings{7121, 508};
inline constexpr TextField spreadsheetFolder{7629, 255};
inline constexpr BlockField recordsModule{7885, 596};

// Module windows.
inline constexpr BoolField fExpandirGrupos{8481};
inline constexpr BoolField fOcultarBarraTitulo{8482};
inline constexpr BoolField fOcultarBarraEdicion{8483};
inline constexpr BoolField fOcultarBarraGrupos{8484};
inline constexpr BoolField fOcultarBarraFiltros{8485};
inline constexpr BoolField fBarraModulosAbiertos{8486};
inline constexpr Int32Field iSkin{8487};
inline constexpr BlockField recordEditor{8491, 484};
inline constexpr BoolField fAvisoSitiosSinClave{8975};
inline constexpr BoolField fAvisoCamposSinClave{8976};
inline constexpr BlockField navigator{8977, 571};
inline constexpr BoolField fPresentarNavegadorInicio{9548};
inline constexpr BlockField recordsModuleSecond{9549, 484};
inline constexpr BlockField passwordGenerator{10033, 595};

// One named field as a byte range, for checks over the whole layout.
struct FieldSpan {
    const char* name;
    int offset;
    int size;
};

// Every named field and block of the record, in offset order.
std::span<const FieldSpan> allFields();
// The fields inside the connection block.
std::span<const FieldSpan> connectionFields();

} // namespace opt

class OptionsRecord {
public:
    static constexpr int kSize = opt::kRecordSize;

    OptionsRecord() { m_bytes.fill(0); }

    bool get(opt::BoolField field) const;
    void set(opt::BoolField field, bool value);
    quint8 get(opt::ByteField field) const;
    void set(opt::ByteField field, quint8 value);
    qint32 get(opt::Int32Field field) const;
    void set(opt::Int32Field field, qint32 value);
    quint32 get(opt::ColourField field) const;
    void set(opt::ColourField field, quint32 value);
    double get(opt::DateField field) const;
    void set(opt::DateField field, double dayNumber);
    QString get(opt::TextField field) const;
    // Cuts a longer text; characters outside CP1252 become '?' (see recordbytes::textFits).
    void set(opt::TextField field, QStringView value);
    FontRecord get(opt::FontField field) const;
    void set(opt::FontField field, const FontRecord& value);
    QByteArray get(opt::BlockField field) const;
    // Cuts longer data; shorter data leaves the rest of the block zero.
    void set(opt::BlockField field, QByteArrayView value);

    // The raw bytes of a field or block, for the windows that own a block's inner layout.
    std::span<const std::uint8_t> bytes(opt::BlockField field) const;
    std::span<std::uint8_t> bytes(opt::BlockField field);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    std::span<std::uint8_t> bytes() { return m_bytes; }
    QByteArray toByteArray() const;
    // Copies data over the start of the record; bytes past the record are ignored.
    void overwriteStart(QByteArrayView data);
    void clear() { m_bytes.fill(0); }

    bool operator==(const OptionsRecord&) const = default;

private:
    std::array<std::uint8_t, kSize> m_bytes;
};

} // namespace tovik

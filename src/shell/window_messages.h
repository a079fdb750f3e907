#pragma once

#include <QEvent>

// Requests between the program's windows travel as posted events with fixed numbers; a few carry
// two small parameters.
namespace tovik {

namespace msg {
// Main window and start-up.
inline constexpr int kActivateInstance = 0x8005; // WM_ACTIVAR_INSTANCIA
inline constexpr int kStartupDone = 0x801E;      // WM_INICIO_PROGRAMA
inline constexpr int kApplyOptions = 0x8032;
inline constexpr int kCloseAllModules = 0x8082;
inline constexpr int kShowMainWindow = 0x8154; // from the Navigator
inline constexpr int kCloseActiveModule = 0x81CC;
inline constexpr int kHelpTopic15050 = 0x81B3;
// Module windows.
inline constexpr int kFindText = 0x80B4; // wParam 0 find, 1 repeat
inline constexpr int kLocateRecord = 0x80B6;
inline constexpr int kAfterDelete = 0x80C8;
inline constexpr int kGroupsList = 0x80E6;
inline constexpr int kImportExport = 0x80F0;     // wParam 0 import, 1 export; lParam format
inline constexpr int kImportExportMenu = 0x80FA; // wParam 1 press the button
inline constexpr int kEmbeddedDocument = 0x8118;
inline constexpr int kEmbeddedDocumentMenu = 0x8122;
inline constexpr int kEmailMenu = 0x812C;
inline constexpr int kEmail = 0x8136;
inline constexpr int kHistory = 0x8168;
inline constexpr int kAddHistory = 0x8172;
inline constexpr int kEditHistory = 0x817C;
inline constexpr int kHistoryReport = 0x81A4;
inline constexpr int kDeleteAvailable = 0x81A9;
inline constexpr int kRecordCommand = 0x81C7; // wParam 0 add, 1 edit, 2 copy, 3 delete, 4 report
inline constexpr int kTablesChanged = 0x81D1; // wParam 0 or a function index
inline constexpr int kRefreshNavigator = 0x81DB;
} // namespace msg

// One numbered request. Its event type is the number itself, which lies above
// QEvent::User (1000) and below QEvent::MaxUser.
class WindowMessage final : public QEvent {
public:
    explicit WindowMessage(int number, int wParam = 0, int lParam = 0)
        : QEvent(static_cast<QEvent::Type>(number))
        , m_wParam(wParam)
        , m_lParam(lParam) {}

    int number() const { return static_cast<int>(type()); }
    int wParam() const { return m_wParam; }
    int lParam() const { return m_lParam; }

private:
    int m_wParam;
    int m_lParam;
};

// Posts a message to a window; it is handled after the current event, as the design expects.
void postWindowMessage(QObject* receiver, int number, int wParam = 0, int lParam = 0);
// Delivers it at once, for callers that need the answer before going on.
bool sendWindowMessage(QObject* receiver, int number, int wParam = 0, int lParam = 0);

} // namespace tovik

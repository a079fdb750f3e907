#pragma once

#include "options/display_metrics.h"
#include "options/options_record.h"
#include "util/result.h"

#include <QString>

// The process-wide options record and its file. The record holds defaults until Leer_Opciones
// loads it at start; Grabar_Opciones writes it back only once it was loaded, so a file that was
// never read is never overwritten with defaults.
namespace tovik {

class OptionsStore {
public:
    // An empty path means the options file of the program data folder (Ruta_Opciones).
    explicit OptionsStore(QString path = {});

    OptionsRecord& record() { return m_record; }
    const OptionsRecord& record() const { return m_record; }

    // Directorio_Datos_Programa + "Tovik-passwords.opc", computed on first use.
    QString Ruta_Opciones();

    // Loads the record at start. upgraded: the file was last used by an older program;
    // obsolete: by a newer one. The result reports a failed rewrite of the file (a missing,
    // short or unreadable file is rewritten); the record is usable either way.
    Result<void> Leer_Opciones(bool& upgraded, bool& obsolete);

    // Writes the record; does nothing (and succeeds) until the record was loaded.
    Result<void> Grabar_Opciones();

    bool loaded() const { return m_loaded; }
    // For resets that replace the record wholesale (the options dialog's defaults).
    void markLoaded() { m_loaded = true; }

    // Back to the state before start: defaults, not loaded, path forgotten.
    void reset(QString path = {});

private:
    enum class ReadOutcome { Full, Partial, Missing, Failed };
    ReadOutcome loadFromFile(const QString& path);
    Result<void> writeNow();
    void countStart();
    void compareVersion(bool& upgraded, bool& obsolete);

    OptionsRecord m_record;
    QString m_path;
    bool m_loaded = false;
    bool m_shortFileRewritten = false;
};

// The one options store of the process; every Part reads and changes its record in place.
OptionsStore& optionsStore();
inline OptionsRecord& optionsRecord() {
    return optionsStore().record();
}

inline QString Ruta_Opciones() {
    return optionsStore().Ruta_Opciones();
}
inline Result<void> Leer_Opciones(bool& upgraded, bool& obsolete) {
    return optionsStore().Leer_Opciones(upgraded, obsolete);
}
inline Result<void> Grabar_Opciones() {
    return optionsStore().Grabar_Opciones();
}

} // namespace tovik

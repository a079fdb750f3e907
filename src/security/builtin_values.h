#pragma once

#include "util/program_identity.h"
#include "util/service.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The program's built-in constants: the pieces the built-in keys are built from, and the texts
// and table passwords kept enciphered. Each can be replaced by an installation through the
// system settings file (group "BuiltIn", the name below, the bytes in hex); the defaults never
// change, since every table and archive depends on them.
namespace tovik {

enum class BuiltinValue {
    DataKeyText,       // 29 characters; 14 of them build the data key
    KeyBuildingKey,    // 12 characters; enciphers the data and memory key pieces
    MemoryKeyConstant, // 10 bytes
    TextKeyText,       // 33 characters; 12 of them build the text key
    TextKeyKey,        // 12 bytes
    ProgramName,       // enciphered under the text key
    VendorName,        // enciphered under the text key
    VersionText,       // enciphered under the text key
    WebAddress,        // enciphered under the text key
    TablePassword,     // 25 characters, enciphered under the data key
    AuxTablePassword,  // 9 characters, enciphered under the data key
};

QString builtinValueName(BuiltinValue value);

// Where replaced values come from; the default reads the system settings file once.
class BuiltinValueSource {
public:
    virtual ~BuiltinValueSource() = default;
    virtual std::optional<QByteArray> replacement(BuiltinValue value) const = 0;
    static BuiltinValueSource& fallback();
};

// The stored bytes: a replacement when the installation gives one, else the built-in default.
QByteArray builtinValue(BuiltinValue value);
QByteArray builtinDefault(BuiltinValue value);

// The plain forms of the enciphered values.
QString Nombre_Programa();
QString vendorName();
QString Version_Programa();
QString Titulo_Programa();
QString webAddress();
QByteArray Password_Tablas();
QByteArray Password_Tablas_Aux();

// The program's identity deciphered from the built-in values, replacements included; both
// programs install it at start for the layers below that name the program.
class BuiltinProgramIdentity final : public ProgramIdentity {
public:
    QString name() const override { return Nombre_Programa(); }
    QString vendor() const override { return vendorName(); }
    QString version() const override { return Version_Programa(); }
};

} // namespace tovik

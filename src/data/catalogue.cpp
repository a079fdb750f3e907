/*
 * Defines the program's tables in one place: for each table, its fields, sizes, display labels and
 * indexes. It also maps function numbers to their tables and gives display names for functions and
 * fields. The schema builders are private; programTableSchema picks one by table name, and
 * programTables lists the same six names in creation order. Most tables end with the shared fields
 * recording creation and modification.
 */
#include "data/catalogue.h"

#include <QHash>

namespace tovik {

namespace {

using engine::FieldDef;
using engine::FieldType;
using engine::IndexDef;
using engine::TableSchema;

// Names are read as Latin-1 and labels as UTF-8, so labels can carry accented text such as "País".
// The trailing false is passed for every field built here.
FieldDef f(const char* name, FieldType type, int size = 0, const char* label = "") {
    return FieldDef{QString::fromLatin1(name), type, size, QString::fromUtf8(label), false};
}

// Who created and last modified a row, and when; user names take at most 15 characters.
QList<FieldDef> bookkeeping() {
    return {f("FechaModif", FieldType::DateTime), f("sModificadoPor", FieldType::String, 15),
            f("FechaCreacion", FieldType::DateTime), f("sCreadoPor", FieldType::String, 15)};
}

// The flags follow the order unique, case-insensitive, primary; e.g. index("IndNombre",
// {"sNombre"}, false, true) is a non-unique index that ignores case.
IndexDef index(const char* name, QStringList fields, bool unique = false,
               bool caseInsensitive = false, bool primary = false) {
    return IndexDef{QString::fromLatin1(name), std::move(fields), unique, caseInsensitive, primary};
}

TableSchema mainTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc),     f("sNombre", FieldType::String, 100),
                f("pGrupo", FieldType::Integer), f("mPasswords", FieldType::Memo),
                f("mNotas", FieldType::Memo),    f("mDocRtf", FieldType::Memo),
                f("Imagen", FieldType::Blob)};
    s.fields += bookkeeping();
    // fPrueba comes after the bookkeeping fields in the stored field order.
    s.fields.append(f("fPrueba", FieldType::Boolean));
    // Names are searched and sorted without regard to case; groups are looked up by number.
    s.indexes = {index("IndId", {"Id"}, true, false, true),
                 index("IndNombre", {"sNombre"}, false, true), index("IndGrupo", {"pGrupo"})};
    return s;
}

TableSchema groupsTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc), f("pFuncion", FieldType::Integer),
                f("sNombre", FieldType::String, 100, "Nombre"), f("mNotas", FieldType::Memo)};
    s.fields += bookkeeping();
    s.indexes = {index("IndId", {"Id"}, true, false, true), index("IndFuncion", {"pFuncion"})};
    return s;
}

// Unlike the other tables, the primary index is a unique, case-insensitive one on sNombre, and Id
// has only a unique secondary index; the bookkeeping fields are listed by hand in a different
// order.
TableSchema countriesTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc),
                f("sNombre", FieldType::String, 25, "País"),
                f("FechaModif", FieldType::DateTime),
                f("FechaCreacion", FieldType::DateTime),
                f("sCreadoPor", FieldType::String, 15),
                f("sModificadoPor", FieldType::String, 15)};
    s.indexes = {index("TblProyectosIndex1", {"sNombre"}, true, true, true),
                 index("IndId", {"Id"}, true)};
    return s;
}

// Every field but Id, pFuncion and mNotas carries a display label; the sizes cap the text each
// holds, e.g. 30 for a phone number.
TableSchema contactsTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc),
                f("pFuncion", FieldType::Integer),
                f("sNombre", FieldType::String, 100, "Nombre"),
                f("sCodigoCliente", FieldType::String, 30, "Código"),
                f("mDireccion", FieldType::Memo, 0, "Dirección"),
                f("sCodigo", FieldType::String, 15, "Código postal"),
                f("sPoblacion", FieldType::String, 40, "Población"),
                f("sProvincia", FieldType::String, 30, "Provincia"),
                f("pPais", FieldType::Integer, 0, "País"),
                f("sTelefono", FieldType::String, 30, "Teléfono"),
                f("sMovil", FieldType::String, 30, "Móvil"),
                f("sFax", FieldType::String, 30, "FAX"),
                f("sEmail", FieldType::String, 50, "Email"),
                f("sWeb", FieldType::String, 50, "Web"),
                f("sContacto", FieldType::String, 40, "Contacto"),
                f("sId", FieldType::String, 20, "DNI/NIF"),
                f("mNotas", FieldType::Memo)};
    s.fields += bookkeeping();
    s.indexes = {index("IndId", {"Id"}, true, false, true), index("IndFuncion", {"pFuncion"})};
    return s;
}

// IndClave orders blob rows by kind, function, record and name, ignoring case; it is not unique,
// so two blobs of one record may share a name.
TableSchema blobsTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc),
                f("TipoBlob", FieldType::Integer),
                f("pFuncion", FieldType::Integer),
                f("pRegistro", FieldType::Integer),
                f("sNombre", FieldType::String, 100, "Descripción"),
                f("Blob", FieldType::Blob)};
    s.fields += bookkeeping();
    s.fields.append(f("fPrueba", FieldType::Boolean));
    s.indexes = {index("IndId", {"Id"}, true, false, true),
                 index("IndClave", {"TipoBlob", "pFuncion", "pRegistro", "sNombre"}, false, true)};
    return s;
}

// Indexed on pUsuario, sForm and sComponente together; it keeps only the two dates of the
// bookkeeping fields, with no user names.
TableSchema configTableSchema() {
    TableSchema s;
    s.fields = {f("Id", FieldType::AutoInc),
                f("pUsuario", FieldType::Integer),
                f("sForm", FieldType::String, 64),
                f("sComponente", FieldType::String, 64),
                f("fUsuario", FieldType::Boolean),
                f("fBorrar", FieldType::Boolean),
                f("sNombre", FieldType::String, 100),
                f("NumCampos", FieldType::Integer),
                f("mNotas", FieldType::Memo),
                f("bConfig", FieldType::Blob),
                f("FechaCreacion", FieldType::DateTime),
                f("FechaModif", FieldType::DateTime)};
    s.indexes = {index("IndId", {"Id"}, true, false, true),
                 index("IndVentana", {"pUsuario", "sForm", "sComponente"})};
    return s;
}

} // namespace

// The position in the semicolon list is the function number: 0 is None, 1 the main table, 11 to 13
// Countries, Groups and Contacts, and 2 to 10 are named BdPpal_2 to BdPpal_10.
const QString& functionNamesPlural() {
    static const QString names = QStringLiteral(
        "None;Protected Sites;BdPpal_2;BdPpal_3;BdPpal_4;BdPpal_5;BdPpal_6;BdPpal_7;BdPpal_8;"
        "BdPpal_9;BdPpal_10;Countries;Groups;Contacts");
    return names;
}

const QString& functionNamesSingular() {
    static const QString names = QStringLiteral(
        "None;Protected Site;BdPpal_2;BdPpal_3;BdPpal_4;BdPpal_5;BdPpal_6;BdPpal_7;BdPpal_8;"
        "BdPpal_9;BdPpal_10;Country;Group;Contact");
    return names;
}

// The list is split on every call; QStringList::value gives an empty string outside 0..13, e.g.
// functionName(12, false) gives "Group" and functionName(20, true) gives "".
QString functionName(int functionNumber, bool plural) {
    const QStringList names =
        (plural ? functionNamesPlural() : functionNamesSingular()).split(QLatin1Char(';'));
    return names.value(functionNumber);
}

// Only functions 1, 11, 12 and 13 have a table; any other number gives an empty name.
QString Nombre_Tabla_Funcion(int functionNumber) {
    switch (functionNumber) {
    case FunctionMain:
        return kBdPpal;
    case FunctionCountries:
        return kBdPaises;
    case FunctionGroups:
        return kBdGrupos;
    case FunctionContacts:
        return kBdAgenda;
    default:
        return {};
    }
}

// Index numbers count from 0 where function numbers count from 1: index 0 gives BdPpal and index
// 10 gives BdPaises.
QString Nombre_Tabla_Indice(int indexNumber) {
    return Nombre_Tabla_Funcion(indexNumber + 1);
}

// BdBlobs and BdConfig belong to no function number, yet they are created with the others.
const QStringList& programTables() {
    static const QStringList tables = {kBdPpal,   kBdGrupos, kBdPaises,
                                       kBdAgenda, kBdBlobs,  kBdConfig};
    return tables;
}

// Names are compared with case, so "bdppal" gives an empty schema.
engine::TableSchema programTableSchema(const QString& programTableName) {
    if (programTableName == kBdPpal)
        return mainTableSchema();
    if (programTableName == kBdGrupos)
        return groupsTableSchema();
    if (programTableName == kBdPaises)
        return countriesTableSchema();
    if (programTableName == kBdAgenda)
        return contactsTableSchema();
    if (programTableName == kBdBlobs)
        return blobsTableSchema();
    if (programTableName == kBdConfig)
        return configTableSchema();
    return {};
}

// The lookup lowers the name first, so "sNombre" gives "Name"; an unknown name gives an empty
// string.
QString fieldLabel(const QString& fieldName) {
    static const QHash<QString, QString> labels = {
        {"snombre", "Name"},          {"sdiasemana", "Weekday"},
        {"fechamodif", "Modified"},   {"fechacreacion", "Created"},
        {"screadopor", "Created by"}, {"smodificadopor", "Modified by"},
        {"mnotas", "Notes"},          {"mdocrtf", "Text document"},
        {"fhojacalc", "Spreadsheet"}, {"imagen", "Image"},
    };
    return labels.value(fieldName.toLower());
}

} // namespace tovik

#include "security/builtin_values.h"
#include "security/field_cipher.h"
#include "util/cp1252.h"
#include <cstdio>
#include <QCoreApplication>
using namespace tovik;
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto p = [](const char* n, QByteArray b){ std::printf("%s %s\n", n, b.toHex().constData()); };
    p("ProgramName", Encripta(QByteArray("Tovik Passwords"), Clave_Textos()));
    p("VendorName", Encripta(QByteArray("Tovik"), Clave_Textos()));
    p("VersionText", Encripta(QByteArray("1.60"), Clave_Textos()));
    p("WebAddress", Encripta(QByteArray("https://tovik.example"), Clave_Textos()));
    p("TablePassword", Encripta(QByteArray("RY0+*a4&SE5kBWbf"), Clave_Datos()));
    p("AuxTablePassword", Encripta(QByteArray("LXM%jIB71B3oVqf8"), Clave_Datos()));
    p("abcd", Encripta(QByteArray("abcd"), QByteArray("0123456789")));
    p("secreto1", Encripta(QByteArray("secreto1"), QByteArray("Kx")));
    p("datos", Clave_Datos()); p("mem", Clave_Memoria()); p("text", Clave_Textos());
}

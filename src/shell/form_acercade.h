#pragma once

#include "shell/form_base.h"

#include <QDate>
#include <QDialog>

// The About box: the program's name, version, release date and the maker's addresses.
namespace tovik {

inline constexpr char kMakerWebAddress[] = "https://tovik.example";
inline constexpr char kMakerEmailAddress[] = "support@tovik.example";

// The day this version was released, shown as the long date.
QDate programReleaseDate();

class TFormAcercade : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormAcercade(QWidget* parent = nullptr);
};

} // namespace tovik

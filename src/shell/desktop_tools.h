#pragma once

#include <QObject>
#include <QString>

// The desktop's own calculator and text editor, started on request. Only processes started here
// are ever ended, and politely.
namespace tovik {

enum class DesktopTool { Calculator, TextEditor };

class DesktopTools : public QObject {
    Q_OBJECT
public:
    explicit DesktopTools(QObject* parent = nullptr);
    ~DesktopTools() override;

    // True when a program for the tool is installed (the setting, else the known defaults).
    bool available(DesktopTool tool) const;
    // Brings forward the copy started earlier, or starts one in the working folder. False, with
    // the reason reported, when it could not be started.
    bool launch(DesktopTool tool, const QString& workingFolder = QString());
    // Whether a copy this program started is still running (fCalculadoraAbierta,
    // fBlocNotasAbierto).
    bool started(DesktopTool tool) const;
    // Asks the copies this program started to end; never touches other programs' windows.
    void endStarted();
};

} // namespace tovik

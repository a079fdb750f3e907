#pragma once

class QWidget;

// The program's calculator TFmCalculadora as the main window opens it: one free window that
// stays on top, captioned "Calculator - " and the program's name; showing it again brings the
// same window forward.
namespace tovik {

void showProgramCalculator(QWidget* owner);

} // namespace tovik

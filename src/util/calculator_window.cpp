#include "util/calculator_window.h"

namespace tovik {

void showProgramCalculator(QWidget*) {}

} // namespace tovik

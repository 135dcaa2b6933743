#include "filechooser/warning_beep.h"

#include <QApplication>

namespace filechooser {

void SystemBeep::beep() { QApplication::beep(); }

}  // namespace filechooser

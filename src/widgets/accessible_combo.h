#pragma once

class QComboBox;

namespace widgets {

// A drop-down list whose shown value a screen reader says. Qt's own accessible drop-down offers
// its value only in ways a screen reader of this generation does not read (it looks for a text,
// or for a selection in the list); this one adds a read-only text that holds the shown value.
// Call from the constructor of a class that derives from QComboBox with Q_OBJECT: every list of
// that class is read so.
void readValueAsText(QComboBox* box);

}  // namespace widgets

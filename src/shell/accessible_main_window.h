#pragma once

namespace shell {

class DittleyFrm;

namespace accessible {

// Ties the main window's captions to what they name, for a screen reader: each panel is a group
// named by its caption, each caption label is the label of its value, and Tab enters an option
// group at its selected option. Nothing drawn changes.
void describeMainWindow(DittleyFrm& w);

}  // namespace accessible
}  // namespace shell

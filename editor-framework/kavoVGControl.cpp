/*
 * Gives a record its control's tag, -1 without a control, and orders records by that tag alone.
 */
#include "editor-framework/kavoVGControl.h"

#include "platform/gui/CControl.h"

int kavoVGControl::getIndex() const {
    return control ? control->getTag() : -1;
}

kavoVGControl& kavoVGControl::operator=(const kavoVGControl& other) {
    control = other.getControl();
    return *this;
}

int kavoVGControl::cmp(const kavoVGControl& other) const {
    const int mine = getIndex();
    const int theirs = other.getIndex();
    if (mine < theirs) return -1;
    return mine > theirs ? 1 : 0;
}

#include "platform/gui/CControl.h"

#include "platform/gui/AEffGUIEditor.h"

namespace VSTGUI {

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    if (background) setBackground(background);
}

void CControl::bounceValue() {
    if (value > vmax) value = vmax;
    if (value < vmin) value = vmin;
}

void CControl::valueChanged() {
    if (listener) listener->valueChanged(this);
}

void CControl::beginEdit() {
    if (listener) listener->controlBeginEdit(this);
    if (AEffGUIEditor* editor = getEditor()) editor->beginEdit(tag);
}

void CControl::endEdit() {
    if (AEffGUIEditor* editor = getEditor()) editor->endEdit(tag);
    if (listener) listener->controlEndEdit(this);
}

bool CControl::isDirty() const {
    return CView::isDirty() || value != oldValue;
}

void CControl::setDirty(bool state) {
    CView::setDirty(state);
    if (!state) oldValue = value;
}

} // namespace VSTGUI

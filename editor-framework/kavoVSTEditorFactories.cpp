// The skinned editor's control factories. Until they arrive each one builds nothing and answers
// null; an editor builds its controls itself meanwhile.
#include "editor-framework/kavoVSTEditor.h"

using VSTGUI::CBitmap;
using VSTGUI::CColor;
using VSTGUI::CControl;
using VSTGUI::CViewContainer;

CViewContainer* kavoVSTEditor::mkContainer(int, int, int, int, CBitmap*) {
    return nullptr;
}

CViewContainer* kavoVSTEditor::mkContainer(int, int, int, int, const char*) {
    return nullptr;
}

CViewContainer* kavoVSTEditor::mkContainer(int, int, const char*) {
    return nullptr;
}

CControl* kavoVSTEditor::mkArea(int, int, int, int, int, CColor) {
    return nullptr;
}

CControl* kavoVSTEditor::mkLabel(int, int, int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkEdit(int, int, int, int, const char*, int, bool) {
    return nullptr;
}

CControl* kavoVSTEditor::mkBack(int, int, const char*, int, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkKick(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkOnoff2(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkOnoff4(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkPlayKey(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkPlayOnoff2(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkDrop(int, int, int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkAKnob(int, int, const char*, int, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkHMeter(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkVMeter(int, int, const char*, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkHFader(int, int, const char*, const char*, int, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkVFader(int, int, const char*, const char*, int, int) {
    return nullptr;
}

CControl* kavoVSTEditor::mkEnvComp(int, int, int, int, const char*, int) {
    return nullptr;
}

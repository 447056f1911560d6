// One record of an editor's control registry: a pointer to a kit control, which the kit's view
// tree owns. Records order and compare by their control's tag alone, so that a registry sorted
// by tag finds every control of one tag side by side.
#pragma once

namespace VSTGUI {
class CControl;
}

class kavoVGControl {
public:
    explicit kavoVGControl(VSTGUI::CControl* control = nullptr) : control(control) {}
    kavoVGControl(const kavoVGControl& other) : control(other.getControl()) {}
    virtual ~kavoVGControl() = default;

    // The control's tag; -1 without a control.
    virtual int getIndex() const;
    virtual VSTGUI::CControl* getControl() const { return control; }
    // Takes the other record's control.
    virtual kavoVGControl& operator=(const kavoVGControl& other);
    virtual bool operator==(const kavoVGControl& other) const { return cmp(other) == 0; }
    virtual bool operator>(const kavoVGControl& other) const { return cmp(other) > 0; }
    // -1, 0 or 1 as this record's tag is below, equal to or above the other's.
    virtual int cmp(const kavoVGControl& other) const;

private:
    VSTGUI::CControl* control;
};

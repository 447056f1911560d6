// The frame: the root container of an editor's views, opened in a host window through the
// process's platform frame. It dispatches the platform's events (hit testing, mouse capture,
// double clicks, keys to the keyboard hook and then the focus view), zooms, and redraws dirty
// views into a back buffer at idle.
#pragma once

#include "platform/gui/CView.h"
#include "platform/gui/IPlatformFrame.h"

#include <cstdint>
#include <map>
#include <vector>

class AEffGUIEditor;

namespace VSTGUI {

class CFrame;

class IKeyboardHook {
public:
    virtual ~IKeyboardHook() = default;
    // 1 when the hook used the key, -1 to pass it on to the focus view.
    virtual int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) = 0;
    virtual int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) = 0;
};

class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    // Two presses of one button within this time and distance (device pixels) make a double click.
    static constexpr uint32_t kDoubleClickTimeMs = 400;
    static constexpr double kDoubleClickDistance = 4.0;

    // size: the unzoomed editor rectangle; editor: the editor whose beginEdit/endEdit the
    // controls reach (may be null).
    CFrame(const CRect& size, AEffGUIEditor* editor);

    // Makes the platform frame in the parent window through the process's factory; false
    // without a parent, without a factory, when the factory fails, or when already open.
    bool open(void* parent);
    // Ends a drag in progress with a cancel, takes the focus away and gives up the platform
    // frame. The views stay.
    void close();
    bool isOpen() const { return platformFrame != nullptr; }

    AEffGUIEditor* getEditor() const { return editor; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame; }
    // The native view of the open frame, or null.
    OsView* getPlatformView() const;

    void setKeyboardHook(IKeyboardHook* hook) { keyboardHook = hook; }
    IKeyboardHook* getKeyboardHook() const { return keyboardHook; }
    // The old focus view loses the focus (looseFocus) when another view (or null) gets it, and
    // when a press lands outside it.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Zoom: device pixels per unit, finite and above 0. Redraws everything.
    bool setZoom(double zoom);
    double getZoom() const { return zoom; }
    // The last mouse position the platform reported, in the frame view's device pixels.
    bool getCurrentMouseLocation(CPoint& where) const;

    // Takes the window system's pending events, then redraws the dirty views and the invalidated
    // areas into the back buffer and hands the union on to the platform frame.
    void idle();
    // Everything is redrawn at the next idle.
    void invalid() override;
    // An area in frame coordinates is redrawn at the next idle.
    void invalidFrameRect(const CRect& rect);

    // Attributes by id; id 1 is a 4-byte integer a text edit sets while it edits.
    static constexpr uint32_t kTextEditingAttribute = 1;
    bool setAttribute(uint32_t id, uint32_t size, const void* data);
    bool getAttribute(uint32_t id, uint32_t size, void* data, uint32_t& outSize) const;
    bool removeAttribute(uint32_t id);

    // Keys: the keyboard hook first, then the focus view when the hook answers -1.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    // Called by a container when a view leaves the frame's tree.
    void viewRemoved(CView* view);

    // The platform's entry points.
    CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                          uint32_t timeMs) override;
    CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) override;
    void platformOnMouseCancel() override;
    bool platformOnWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool platformOnDrop(IDataPackage* drag, const CPoint& where) override;
    int32_t platformOnKeyDown(VstKeyCode& key) override;
    int32_t platformOnKeyUp(VstKeyCode& key) override;
    void platformOnExpose() override;
    void platformOnDrawPending() override;
    IPlatformBitmap* platformBackBuffer() const override { return backBuffer; }

    CPoint childOrigin() const override { return CPoint(); }

protected:
    ~CFrame() override;

private:
    CRect deviceRect() const;
    CPoint toFrame(const CPoint& device) const;
    CButtonState withModifiers(const CButtonState& buttons) const;
    void redraw(const CRect& area);
    bool makeBackBuffer();

    AEffGUIEditor* editor;
    IPlatformFrame* platformFrame = nullptr;
    IPlatformBitmap* backBuffer = nullptr;
    IKeyboardHook* keyboardHook = nullptr;
    CView* focusView = nullptr;
    double zoom = 1.0;
    CPoint mouseLocation;
    bool mouseKnown = false;
    CRect pendingArea;
    struct LastPress {
        bool valid = false;
        int32_t button = 0;
        uint32_t timeMs = 0;
        CPoint where;
    } lastPress;
    std::map<uint32_t, std::vector<uint8_t>> attributes;
};

} // namespace VSTGUI

// The skinned editor: the editor base, the host's editor with its kit frame, the listener of every
// control it makes and the frame's keyboard hook in one object. It turns the host's open, close,
// idle, suspend, resume and key calls into the base's hooks, runs the rule by which a control's
// change reaches the host, keeps the interface scale, and owns the skins and the control
// factories that build the editor's controls from a skin's images.
//
// Everything here runs on the host's user-interface thread, except suspend and resume: the host
// may suspend and resume the plug-in from any thread, so they only leave a request that the next
// idle carries out. The only other road into the editor from another thread is the base's queue.
#pragma once

#include "editor-framework/AEffGUIEditor2.h"
#include "editor-framework/kavoVGSkin.h"
#include "editor-framework/kavoVSTEditorBase.h"
#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoStr.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"

#include <atomic>

class vgcFader;

namespace VSTGUI {
class CBitmap;
class CViewContainer;
} // namespace VSTGUI

class kavoVSTEditor : public kavoVSTEditorBase,
                      public AEffGUIEditor2,
                      public VSTGUI::IControlListener,
                      public VSTGUI::IKeyboardHook {
public:
    // width, height: the unscaled editor size in pixels. With an effect, the editor becomes its
    // editor and the effect owns it.
    kavoVSTEditor(int width, int height, AudioEffect* effect, int parameterCount);
    ~kavoVSTEditor() override;

    // ---- The interface scale ----------------------------------------------------------------------
    // The monitor's scale in percent; 100 while no window is open.
    virtual int getSystemScale();
    // The largest percent at which the editor fits its monitor (100 at least); 300 while no window
    // is open.
    virtual int getMaxScale();
    // Scales the editor: a percent of 1 or less takes the system scale, and none goes beyond the
    // maximum; a width or height of 0 or less takes the unscaled one. The frame zooms and the
    // editor rectangle takes the scaled size; the caller tells the host (updateWindowSize).
    virtual void setScale(int percent, int width, int height, void* unused);
    // The view's rectangle as its container holds it, moved by the editor's origin and by
    // (dx, dy), then scaled. A view inside a container away from the frame's origin needs the
    // container's offset as dx, dy.
    virtual void getGlobalScreenRect(VSTGUI::CRect& out, const VSTGUI::CView* view, int dx, int dy);

    // ---- Skins -----------------------------------------------------------------------------------
    virtual bool loadImageList();
    virtual ferolArrayString* getSkins();
    virtual void setSkin(const kavoStr& name, int percent);
    virtual bool loadSkin(const kavoStr& name, int percent);
    virtual void applySkin(int unused);
    virtual int findImageIndex(VSTGUI::CBitmap* bitmap, kavo::tVGSkin* skin);
    virtual VSTGUI::CBitmap* findImage(const char* name);
    virtual bool setControlImage(VSTGUI::CControl* control, const char* name);
    virtual bool setFaderHandleImage(vgcFader* fader, const kavoStr& name);

    // ---- The host's calls ------------------------------------------------------------------------
    // Makes the frame in the parent window and opens the editor's content (doOpen). False, with
    // the parent not kept, when a frame already exists, when the frame cannot open there, or when
    // doOpen refuses.
    bool open(void* parent) override;
    // Closes the content (doClose), gives up the window wrapper, then every view and the frame.
    void close() override;
    // Shows the queued changes, lets the frame redraw, then passes the audio time since the last
    // idle to doIdleAfter.
    void idle() override;
    // Any thread. The focus is taken away and the frame redrawn at the next idle; doSuspend and
    // doResume run at once and must touch no view.
    virtual void suspend();
    virtual void resume();
    // The frame's keyboard hook: 1 when the editor used the key, -1 to pass it on to the view that
    // has the focus.
    int32_t onKeyDown(const VstKeyCode& key, VSTGUI::CFrame* frame) override;
    int32_t onKeyUp(const VstKeyCode& key, VSTGUI::CFrame* frame) override;
    // The host's key calls: false while a text field edits (the key is the field's), else what
    // doOnKeyDown or doOnKeyUp answers.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // The kit's calls. An edit of a control only moves the edit depth; it never reaches the host.
    void setParameter(int32_t index, float value) override;
    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    // Every control made by this editor reports here: the change goes through doValueChanged, an
    // event code left in the value is taken off and set back on the control, and the tag and value
    // go to the function a host registered with the shell.
    void valueChanged(VSTGUI::CControl* control) override;
    // The mouse's last position in unscaled frame coordinates.
    virtual void getMousePos(VSTGUI::CPoint& point);

    // ---- Skins: images, paths, colours -----------------------------------------------------------
    virtual bool freeImage(const char* name);
    virtual bool freeImage(VSTGUI::CBitmap* bitmap);
    virtual void freeSkin(kavo::tVGSkin* skin);
    virtual void freeSkins();
    virtual void makeSkinImagePath(kavoStr* out, const kavoStr& skin, const kavoStr& image);
    virtual int makeSkinImagePathExistScale(kavoStr* out, const kavoStr& skin, const kavoStr& image,
                                            int percent);
    virtual bool loadImages(const kavoStr& skin, int percent);
    virtual bool loadColors();
    virtual bool loadColors(const kavoStr& path);

    // ---- Control factories -----------------------------------------------------------------------
    virtual VSTGUI::CViewContainer* mkContainer(int x, int y, int w, int h, VSTGUI::CBitmap* bitmap);
    virtual VSTGUI::CViewContainer* mkContainer(int x, int y, int w, int h, const char* name);
    virtual VSTGUI::CViewContainer* mkContainer(int x, int y, const char* name);
    virtual VSTGUI::CControl* mkArea(int x, int y, int w, int h, int tag, VSTGUI::CColor colour);
    virtual VSTGUI::CControl* mkLabel(int x, int y, int w, int h, const char* name, int tag);
    virtual VSTGUI::CControl* mkEdit(int x, int y, int w, int h, const char* name, int tag, bool returnOnly);
    virtual VSTGUI::CControl* mkBack(int x, int y, const char* name, int tag, int n);
    virtual VSTGUI::CControl* mkKick(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkOnoff2(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkOnoff4(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkPlayKey(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkPlayOnoff2(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkDrop(int x, int y, int w, int h, const char* name, int tag);
    virtual VSTGUI::CControl* mkAKnob(int x, int y, const char* name, int tag, int n);
    virtual VSTGUI::CControl* mkHMeter(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkVMeter(int x, int y, const char* name, int tag);
    virtual VSTGUI::CControl* mkHFader(int x, int y, const char* back, const char* handle, int tag, int n);
    virtual VSTGUI::CControl* mkVFader(int x, int y, const char* back, const char* handle, int tag, int n);
    virtual VSTGUI::CControl* mkEnvComp(int x, int y, int w, int h, const char* name, int tag);

    // ---- Read-outs -------------------------------------------------------------------------------
    double getScale() const { return scale; }
    int getScalePercent() const { return scalePercent; }
    kavo::tVGSkin* getCurrentSkin() const { return skin; }

protected:
    // The unscaled size goes into the editor rectangle.
    void doBeforeOpen(void* parent) override;

    // Folder of the skin folders and the image list, ending in a path separator.
    kavoStr skinsRoot;
    kavo::tVGSkin* skin;
    // The record whose images the controls showed at the last applySkin.
    kavo::tVGSkin* appliedSkin;
    double scale = 1.0;
    // The scale asked for, used by setSkin when it is given none.
    int scalePercent = 100;
    // The image the last findImage found, and (0, 0, width, height) of it.
    VSTGUI::CBitmap* lastImage = nullptr;
    VSTGUI::CRect lastImageRect;
    // The rectangle of the control a factory made last.
    VSTGUI::CRect lastControlRect;

private:
    // Gives up every view and the frame; the pointer is cleared whoever else still holds it.
    void releaseFrame();
    // True while a text field of the frame edits: the key is the field's.
    bool textFieldEdits() const;
    // The editor rectangle's width and height at the current scale, back to unscaled pixels.
    int unscaledWidth() const;
    int unscaledHeight() const;

    // Set by suspend and resume on any thread, carried out by the next idle.
    std::atomic<bool> focusDropRequested{false};
};

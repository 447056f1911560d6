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

#include "editor-framework/kavoVGSkin.h"
#include "editor-framework/kavoVSTEditorBase.h"
#include "framework/core/ferolArrayString.h"
#include "framework/core/kavoStr.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"

#include <atomic>

class vgcFader;

namespace VSTGUI {
class CBitmap;
class CViewContainer;
} // namespace VSTGUI

class kavoVSTEditor : public kavoVSTEditorBase,
                      public AEffGUIEditor,
                      public VSTGUI::IControlListener,
                      public VSTGUI::IKeyboardHook {
public:
    // width, height: the unscaled editor size in pixels. With an effect, the editor becomes its
    // editor and the effect owns it: at the end of this constructor, once the object has its queue,
    // so that a shell that looks for the queue as the editor is set finds it.
    kavoVSTEditor(int width, int height, AudioEffect* effect, int parameterCount);
    ~kavoVSTEditor() override;

    // ---- The interface scale ----------------------------------------------------------------------
    // The monitor's scale in percent; 100 while no window is open.
    virtual int getSystemScale();
    // The largest of the offered scales (kUIScales) at which the editor fits its monitor with
    // room for a host's frame (kHostFrameRoom) left; 100 when none does, 300 while no window is
    // open.
    virtual int getMaxScale();
    // Scales the editor: a percent of 1 or less takes the system scale, and none goes beyond the
    // maximum; a width or height of 0 or less takes the unscaled one. The frame zooms and the
    // editor rectangle takes the scaled size; the caller tells the host (updateWindowSize).
    virtual void setScale(int percent, int width, int height, void* unused);
    // The view's rectangle as its container holds it, moved by the editor's origin and by
    // (dx, dy), then scaled. A view inside a container away from the frame's origin needs the
    // container's offset as dx, dy.
    virtual void getGlobalScreenRect(VSTGUI::CRect& out, const VSTGUI::CView* view, int dx, int dy);

    // ---- Skins (editor-framework/kavoVGSkin.h says what a skin folder holds) ----------------------
    // Reads the skins root's "images.lst" into kavo::vgFnameImages once per process: false when
    // the list holds names already, or when the file cannot be read or is refused (an error box,
    // a log line without a frame).
    virtual bool loadImageList();
    // The sorted names of the skins root's folders; one list for the process, refilled each call.
    virtual ferolArrayString* getSkins();
    // A non-empty name renames the current record, a percent of 1 or more becomes the stored one;
    // then the scale is set, the skin loaded at the scale's percent and the controls re-pointed.
    // A skin refused for its size leaves the record its name.
    virtual void setSkin(const kavoStr& name, int percent);
    // Loads the skin's images and colours ("Default" when its folder is missing, logged); true
    // when both loaded and a frame exists, which is redrawn. A skin over the pixel or byte budget
    // is refused: the images shown stay, or with none shown yet "Default" loads instead. A skin
    // whose colour file cannot be read or is refused is reported in an error box and "Default"
    // loads instead.
    virtual bool loadSkin(const kavoStr& name, int percent);
    // Moves every registered control whose background is an image of the record applied last to
    // the current record's image at the same position (the argument is not used).
    virtual void applySkin(int unused);
    // The bitmap's position in the record's images (the current record for null); -1 when absent
    // or null.
    virtual int findImageIndex(VSTGUI::CBitmap* bitmap, kavo::tVGSkin* skin);
    // The named image of the current record, also kept with (0, 0, width, height) of it for the
    // factories; null and a warning when it is not listed or not loaded; null for no name.
    virtual VSTGUI::CBitmap* findImage(const char* name);
    // With a name: the control's background becomes the image (true), or stays (false, not
    // found). Without one the background is cleared (false).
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
    // Gives up the named image of the current record and clears its slot; false without an image
    // table or a name, or for a name not listed.
    virtual bool freeImage(const char* name);
    // Gives up an image object (its pixels go with it once no control shows it); true, also for
    // null.
    virtual bool freeImage(VSTGUI::CBitmap* bitmap);
    // Gives up every image and the colours of the record; its name and percent stay.
    virtual void freeSkin(kavo::tVGSkin* skin);
    // The destructor's release: nothing while other instances share the shared record; the last
    // instance's editor gives the shared record up too. Leaves the editor on the shared record.
    virtual void freeSkins();
    // Skins root + skin + "/" + image, or skins root + image for a "$" name; no extension.
    virtual void makeSkinImagePath(kavoStr* out, const kavoStr& skin, const kavoStr& image);
    // The existing file for the percent: the variant of the nearest whole factor, then one factor
    // lower each time down to the plain file; the percent of the file found (out its path). With
    // none found, the error is logged (not for "$" names), out gets the plain path and what is
    // left of the percent below 100 is returned. out may be null.
    virtual int makeSkinImagePathExistScale(kavoStr* out, const kavoStr& skin, const kavoStr& image,
                                            int percent);
    // Loads every listed image at the system scale x percent, resolved by the first listed
    // image's variants. Another skin or scale while other instances live moves this editor to a
    // private record; a reload swaps the pixels inside the images the controls already show. False,
    // with the record untouched and an error box (a log line without a frame), when the images'
    // headers claim more than kavo::kMaxSkinPixels together or their files take more than
    // kavo::kMaxSkinBytes.
    virtual bool loadImages(const kavoStr& skin, int percent);
    // The current skin's "colors.txt" through loadColors(path).
    virtual bool loadColors();
    // The ten colours of a key = value file: "font-" or "back-" with "default", "second",
    // "glossy", "highlight", "disabled"; a missing key or empty value gives opaque white. False,
    // the colours as they were, when the file cannot be opened.
    virtual bool loadColors(const kavoStr& path);

    // ---- Control factories -----------------------------------------------------------------------
    // Each looks its image up (findImage), sizes the control from one frame of it, builds it with
    // this editor as listener, registers it in creation order (the containers register nothing)
    // and returns it for the caller to add to a view; onCreated comes after the last of them. A
    // missing image still gives the control, without a bitmap (and with no size where the image
    // gives it). lastControlRect afterwards: the control's rectangle, or for the controls given
    // their size (label, edit, drop-down list, envelope point, named container) the image's
    // rectangle at (x, y); the area and the container of a given bitmap leave it. A frame count n
    // below 1 counts as 1. The fader factories look the handle up before the back image.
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
    // Appends the control's registry record and returns the control of that record.
    template <class Control> Control* registered(Control* control);
    // The last image's rectangle at (x, y) becomes the last control rectangle.
    void placeLastImage(int x, int y);
    // Gives up every view and the frame; the pointer is cleared whoever else still holds it.
    void releaseFrame();
    // True while a text field of the frame edits: the key is the field's.
    bool textFieldEdits() const;
    // The editor rectangle's width and height at the current scale, back to unscaled pixels.
    int unscaledWidth() const;
    int unscaledHeight() const;

    // Shows a skin's refusal (the subject a folder or file, the detail why) in an error box while a
    // frame exists, else logs it.
    void reportSkinError(const kavoStr& subject, const kavoStr& detail);

    // Set by suspend and resume on any thread, carried out by the next idle.
    std::atomic<bool> focusDropRequested{false};
    // The last loadImages refused its skin for the pixel or byte budget.
    bool skinRefused = false;
};

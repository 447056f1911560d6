// A platform frame without a window system whose redraws go into the frame's back buffer, a plain
// cairo image surface, through the kit's ordinary draw context: the pixels a window would show,
// with nothing recorded on the way. The null frame's recording context keeps every drawing call,
// which makes it unfit for measuring many redraws; this one keeps only a count and the union of the
// areas handed on for showing.
#pragma once

#include "platform/gui/IPlatformFrame.h"
#include "platform/os/osView.h"

namespace VSTGUI {

class CImagePlatformFrame final : public IPlatformFrame {
public:
    explicit CImagePlatformFrame(const CRect& devicePixels);

    OsView* getOsView() override { return &view; }
    void invalidRect(const CRect& devicePixels) override;
    void setSize(const CRect& devicePixels) override;

    // The areas handed on for showing (device pixels) since the last `clearShown`: how many and
    // their union.
    int shownCount() const { return shown; }
    const CRect& shownArea() const { return shownUnion; }
    void clearShown();

private:
    // The frame's view: its frame and autoresize flag, nothing else.
    class View final : public OsView {
    public:
        explicit View(const OsRect& frame) : viewFrame(frame) {}
        OsRect frame() const override { return viewFrame; }
        void setFrame(const OsRect& frame) override { viewFrame = frame; }
        bool autoresizes() const override { return autoresizing; }
        void setAutoresizes(bool on) override { autoresizing = on; }
        void invalidate(const OsRect&) override {}
        OsRect frameInScreen() const override { return viewFrame; }

    private:
        OsRect viewFrame;
        bool autoresizing = true;
    };

    View view;
    int shown = 0;
    CRect shownUnion;
};

// The factory: an image platform frame for any non-null parent.
IPlatformFrame* createImagePlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                         const CRect& devicePixels);

} // namespace VSTGUI

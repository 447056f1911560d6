// A platform frame without a window system: its view is an OsMemoryView that records every area
// handed on for showing, and every redraw goes through a recording draw context. Tests and hosts
// without a display install its factory.
#pragma once

#include "platform/gui/IPlatformFrame.h"
#include "platform/os/osView.h"

#include <vector>

namespace VSTGUI {

class CNullPlatformFrame final : public IPlatformFrame {
public:
    explicit CNullPlatformFrame(const CRect& devicePixels);

    OsView* getOsView() override { return &view; }
    void invalidRect(const CRect& devicePixels) override;
    void setSize(const CRect& devicePixels) override;
    CDrawContext* createDrawContext(IPlatformBitmap* backBuffer, double zoom) override;

    OsMemoryView& memoryView() { return view; }
    // Every drawing call of every redraw since the last `clearDrawLog`, and the redrawn areas.
    const std::vector<CDrawRecord>& drawLog() const { return log; }
    void clearDrawLog() { log.clear(); }

private:
    OsMemoryView view;
    std::vector<CDrawRecord> log;
};

// The factory: a null platform frame for any non-null parent.
IPlatformFrame* createNullPlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                        const CRect& devicePixels);

} // namespace VSTGUI

#include "platform/gui/menuLayout.h"

#include <algorithm>

namespace VSTGUI {
namespace {

// Moves the start so that the length fits between low and high; the low end wins when it cannot.
double keepInside(double start, double length, double low, double high) {
    return std::max(low, std::min(start, high - length));
}

CPoint keepOnMonitor(CPoint topLeft, const CPoint& size, const CRect& monitor) {
    return {keepInside(topLeft.x, size.x, monitor.left, monitor.right),
            keepInside(topLeft.y, size.y, monitor.top, monitor.bottom)};
}

} // namespace

MenuLayout layoutMenu(const std::vector<MenuEntry>& entries, const MenuMetrics& metrics, double maxHeight) {
    MenuLayout layout;
    layout.items.resize(entries.size());
    const double top = metrics.border;
    double left = metrics.border;
    double y = top;
    double columnWidth = 0.0;
    std::size_t columnStart = 0;

    auto closeColumn = [&](std::size_t end) {
        columnWidth = std::max(columnWidth, metrics.textLeft + metrics.textRight);
        for (std::size_t i = columnStart; i < end; ++i) {
            layout.items[i].left = left;
            layout.items[i].right = left + columnWidth;
        }
        layout.height = std::max(layout.height, y + metrics.border);
        left += columnWidth;
        columnWidth = 0.0;
        columnStart = end;
        y = top;
    };

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        const double height = entry.separator ? metrics.separatorHeight : metrics.itemHeight;
        const bool full = y + height + metrics.border > maxHeight;
        if (i > columnStart && (entry.columnBreak || full)) closeColumn(i);
        layout.items[i].top = y;
        layout.items[i].bottom = y + height;
        y += height;
        const double width = entry.separator ? 0.0 : metrics.textLeft + entry.titleWidth + metrics.textRight;
        columnWidth = std::max(columnWidth, width);
    }
    closeColumn(entries.size());
    layout.width = left + metrics.border;
    return layout;
}

CPoint placeMenu(const CPoint& at, const CRect* itemAtPoint, const CPoint& size, const CRect& monitor) {
    const CPoint topLeft = itemAtPoint ? CPoint(at.x - itemAtPoint->left, at.y - itemAtPoint->top)
                                       : CPoint(at.x, at.y + kMenuBelowPoint);
    return keepOnMonitor(topLeft, size, monitor);
}

CPoint placeSubmenu(const CRect& item, double border, const CPoint& size, const CRect& monitor) {
    double x = item.right;
    if (x + size.x > monitor.right) x = item.left - size.x;
    return keepOnMonitor(CPoint(x, item.top - border), size, monitor);
}

} // namespace VSTGUI

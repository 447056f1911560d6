// Helpers the kit's sources share; not part of the kit's interface.
#pragma once

namespace VSTGUI::detail {

// Registers, once, the release of cairo's and fontconfig's process caches at exit, so that leak
// checks see only our own memory. Called before the first use of either library.
void releaseCachesAtExit();

} // namespace VSTGUI::detail

#pragma once

namespace platform {

// How the ribbon arranges its items. The numbers are what the settings file stores.
enum RibbonLayout {
    RibbonLayoutDefault = 0,    // large buttons, icon above caption, group captions below
    RibbonLayoutClassic = 1,    // like the default in framed, compact groups with caption bands
    RibbonLayoutSimplified = 2, // one low row: 16-px icons with the caption beside them; what
                                // does not fit goes to an overflow menu at the row's end
};

} // namespace platform

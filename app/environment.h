// The environment as the program reads it at start.
#pragma once

namespace werant {

// Removes relative paths from the XDG base folder variables, which must hold absolute paths and are to
// be ignored otherwise: a single folder (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR) is unset, so its default applies; a list (XDG_DATA_DIRS, XDG_CONFIG_DIRS) keeps its
// absolute entries, or is unset when none is left. Called first thing in main, before Qt reads them:
// a relative folder would otherwise be taken from whatever folder is current at the time.
void ignoreRelativeXdgFolders();

}  // namespace werant

#pragma once

#include "services/HotKeyCenter.h"

#include <QString>

namespace ovl::hot_key_reach {

using Reach = HotKeyCenter::Reach;

// How far Ombrivel's shortcuts reach in this session, all ways counted: the hot-key
// centre's own reach, or any app where GNOME runs Ombrivel's custom shortcuts (added
// with the user's consent on the Shortcuts page and kept up to date since).
Reach effectiveReach();

// What a shortcut does from where, in the session's truth: under a shortcut's name
// on the Shortcuts page, and as the recorder's note once it took one.
QString shortcutDetail(Reach reach);
// The Ready sheet's words before the new Space's keys; empty where they cannot reach
// Ombrivel, and the sheet then leaves the row out.
QString readyLead(Reach reach);

} // namespace ovl::hot_key_reach

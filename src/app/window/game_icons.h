#pragma once
// The games' icons: 48 x 48 tiles of our own drawing, a colour per game with
// the title's initials on it, known by resource names "ICON_" + app id. They
// are drawn once, when the window loads its image list; no game art is used.
#include <QPixmap>
#include <QString>

namespace glossarion {

inline constexpr int kIconSize = 48;

// The icon resource of that name; a null pixmap for a name that is no
// game's icon.
QPixmap LoadIconResource(const QString& name);

}  // namespace glossarion

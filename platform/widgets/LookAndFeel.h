#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// The program-wide look: Qt's Fusion style coloured by one of our named palettes.
// Set once before any window exists; the settings dialog may switch the palette later.
void initLookAndFeel(const QString& paletteName);

// Names offered to the user, in menu order.
QStringList skinPaletteNames();

// Switches the palette; an unknown name leaves the current one and returns false.
bool setSkinPalette(const QString& name);
QString skinPaletteName();

// The selected row of every grid, unless the user chose another colour for the record grid.
inline QColor gridSelectionColor() {
    return QColor(206, 223, 214);
}

// The selected rows of a grid in that colour, their text as on any other row.
void setRowSelectionColor(QWidget* grid, const QColor& color);

} // namespace platform

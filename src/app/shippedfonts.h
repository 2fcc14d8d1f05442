#pragma once

// Makes the fonts that the program ships beside it (the "fonts" folder)
// known to Qt, each family only where the system lacks it, so that the
// windows and pictures look as on Linux: the free look-alikes of the forms'
// fonts (Comic Neue, Liberation Sans) and the DejaVu families of the
// pictures and the overlay. Where the system's packages install these fonts,
// as on Linux, there is nothing to do.
void addShippedFonts();

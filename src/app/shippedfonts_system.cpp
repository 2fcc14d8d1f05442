// The fonts come from the system's packages (fonts-comic-neue,
// fonts-liberation2, fonts-dejavu-core): nothing ships with the program.

#include "shippedfonts.h"

void addShippedFonts() {}

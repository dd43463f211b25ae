// Connects the playlist controls' events to their handlers.
#include "state/TForm1.h"

void TForm1::wirePlaylist() {}

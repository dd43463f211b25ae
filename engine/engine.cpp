// The engine operations are defined in the files beside this one.
#include "engine.h"

#include "WindowFunctions.h"

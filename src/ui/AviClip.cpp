#include "AviClip.h"

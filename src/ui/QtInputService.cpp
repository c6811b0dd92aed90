#include "QtInputService.h"

#include "ProgressRunner.h"

#include "TMessageBox2.h"

#include "ComputerChoiceDialog.h"

#include "TxWizard.h"

#include "TxProgressForm.h"

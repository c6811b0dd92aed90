#include "TxKikanPanel16.h"

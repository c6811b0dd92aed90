#include "TxAnimeProgressDialog.h"

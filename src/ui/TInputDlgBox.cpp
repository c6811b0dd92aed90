#include "TInputDlgBox.h"

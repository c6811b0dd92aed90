#include "QtMessageService.h"

#include "platform/list.h"

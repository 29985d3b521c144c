#include "collision/collision.h"

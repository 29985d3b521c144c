#include "planetgen/planetgen.h"

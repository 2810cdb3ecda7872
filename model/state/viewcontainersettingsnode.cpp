#include "model/state/viewcontainersettingsnode.h"

/*
 * Provides empty hooks, so calling them has no effect.
 */
#include "services/AdHelper.h"

void AdHelper::show() {}
void AdHelper::hide() {}

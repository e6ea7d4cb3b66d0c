/*
 * Showing and hiding do nothing here; both calls return at once.
 */
#include "app/AdHelper.h"

void AdHelper::show() {}
void AdHelper::hide() {}

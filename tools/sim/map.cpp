#include "commands.h"
namespace sim {
int runMap(const MapOptions&) { return kExitFailure; }
}

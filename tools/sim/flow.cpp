#include "commands.h"
namespace sim {
int runFlow(const FlowOptions&) { return kExitFailure; }
}

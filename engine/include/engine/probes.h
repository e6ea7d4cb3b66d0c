#pragma once
// Probes: named questions that a test harness may ask a running program,
// each answered with one JSON value. A page's test hooks ask them; elsewhere
// tests call askProbe themselves.

#include <functional>
#include <string>

namespace engine::platform {

/// Sets the probe `name` (an empty function removes it).
void setProbe(const std::string& name, std::function<std::string()> probe);
/// The probe's answer; "null" for a probe that was never set.
std::string askProbe(const std::string& name);

}  // namespace engine::platform

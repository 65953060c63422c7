#pragma once
// The Java host activity on the desktop: an embedded Java VM running the host's jar, whose
// standard output is caught so that each line it prints about a request ("host openRate") joins
// the transcript in its place, stamped with the time, exactly once.
#include <string>
#include <vector>

namespace desktop {

class HostConsole {
  public:
    // Starts the VM with jar on its class path and catches what the host prints. False when the
    // jar is missing or no VM starts (one log line says why; host calls then do nothing). A
    // process has one VM: later calls only report whether it is up.
    static bool start(const std::string& jar);
    // What the host printed since the last call, one entry a line.
    static std::vector<std::string> takeLines();
};

}  // namespace desktop

// The fault switch of the installed programs: always off, ZELK_FAULT never
// read. The build links this file in place of fault_injection.cpp and
// power_loss.cpp into every program but the test build's zelk-faults.
#include "host/faults/fault_injection.h"

bool FaultInjectionOn = false;

void InitFaultInjection() {}

int FaultInjected(const FaultChange&) { return 0; }

void FaultNoted(const FaultChange&) {}

void ReportFaultCount() {}

int64_t FaultOperationCount() { return 0; }

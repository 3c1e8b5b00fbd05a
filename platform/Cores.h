#pragma once

// The processors this process may run on (its affinity, as taskset or a batch system set it),
// at least 1.
int UsableCores();

#pragma once

// When HOME is unset or empty, sets it to the real user's home directory from the user
// database, as desktop libraries fall back to it; without either, HOME stays unset. Run it
// before any thread starts: it changes the environment.
void EnsureHomeEnvironment();
